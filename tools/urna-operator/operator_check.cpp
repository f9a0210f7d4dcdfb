/*
 * Asks for the operator's login and password and lets the election's store judge them.
 * operatorSignsIn first checks that a sign-in is set, then reads the two texts through
 * readOperatorSignIn and journals the store's answer. Reasons are printed where a step fails, so a
 * caller only has to stop.
 */
#include "operator_check.h"

#include <sodium.h>
#include <unistd.h>

#include <cstdio>

#include "base/codec.h"
#include "base/journal.h"
#include "command_line.h"
#include "terminal_input.h"

namespace urna::tool {

// Converts there and back: a character that windows-1251 lacks does not survive the round trip, so
// the texts differ.
std::optional<std::string> loginInCp1251(const std::string& utf8) {
    std::string login = utf8ToCp1251(utf8);
    if (cp1251ToUtf8(login) != utf8)
        return std::nullopt;
    return login;
}

int refuse(const char* verb, const std::string& reason) {
    return fail(verb, reason + "; ничего не изменено");
}

std::optional<TypedSignIn> readOperatorSignIn(bool passwordFromStdin, const char* verb) {
    std::optional<std::string> login;
    std::optional<std::string> password;
    if (passwordFromStdin) {
        login = readLine();
        password = readLine();
    } else {
        if (!isatty(STDIN_FILENO)) {
            fail(verb, "стандартный ввод не терминал: укажите --password-stdin");
            return std::nullopt;
        }
        std::fputs("Логин оператора: ", stderr);
        login = readLine();
        if (login)
            password = readHiddenLine("Пароль: ");
    }
    if (!password) {
        refuse(verb, "нужны логин оператора (первая строка) и пароль (вторая)");
        return std::nullopt;
    }
    const std::optional<std::string> cp1251Login = loginInCp1251(*login);
    if (!cp1251Login) {
        refuse(verb, "логин или пароль оператора неверны");
        return std::nullopt;
    }
    return TypedSignIn{*cp1251Login, std::move(*password)};
}

bool operatorSignsIn(ElectionStore& store, bool passwordFromStdin, const char* verb) {
    // Checked before the prompt, so nobody types a password that nothing could match.
    if (const std::optional<std::string> unset = store.operatorSignInUnset()) {
        refuse(verb, *unset);
        return false;
    }
    std::optional<TypedSignIn> typed = readOperatorSignIn(passwordFromStdin, verb);
    if (!typed)
        return false;
    // A store that keeps a session keeps its own copy; this one goes now, also on a failure.
    struct Wipe {
        // A reference, so the destructor overwrites the password inside typed; wipe is declared
        // after typed and is therefore destroyed first.
        std::string& text;
        ~Wipe() { sodium_memzero(text.data(), text.size()); }
    } wipe{typed->password};
    const bool accepted = store.signInOperator(typed->login, typed->password);
    // Journaled for both answers; an Error raised by the store skips it.
    journal::operatorSignIn(accepted);
    if (!accepted)
        refuse(verb, store.signInRefusedText());
    return accepted;
}

}  // namespace urna::tool
