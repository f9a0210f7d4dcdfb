/*
 * Collects a new operator sign-in and checks it before any caller can store it. The login is
 * tested and converted first, then the password, and the first failed test prints its reason and
 * ends with nothing. On success the caller gets the login in windows-1251, not as it was typed,
 * with the password as entered.
 */
#include "sign_in_prompt.h"

#include <cstdio>
#include <string>

#include "terminal_input.h"

namespace urna::tool {
namespace {

void say(const char* verb, const std::string& message) {
    if (verb != nullptr)
        std::fprintf(stderr, "urna-operator %s: %s\n", verb, message.c_str());
    else
        std::fprintf(stderr, "urna-operator: %s\n", message.c_str());
}

void refuseSignIn(const char* verb, const std::string& reason) {
    say(verb, reason + "; ничего не изменено");
}

bool hasBlankAtAnEnd(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // The empty test comes first because front() and back() need at least one character. Only
    // spaces and tabs count, and blanks inside the text are allowed.
    return !text.empty() && (blank(text.front()) || blank(text.back()));
}

}  // namespace

std::optional<TypedSignIn> readNewSignIn(bool fromStdin, bool replacing, const char* verb) {
    const char* loginPrompt = replacing ? "Новый логин оператора: " : "Логин оператора: ";
    const char* passwordPrompt = replacing ? "Новый пароль: " : "Пароль: ";
    const char* againPrompt = replacing ? "Новый пароль ещё раз: " : "Пароль ещё раз: ";
    std::optional<std::string> typedLogin;
    if (!fromStdin)
        std::fputs(loginPrompt, stderr);
    typedLogin = readLine();
    std::optional<std::string> typedPassword;
    if (typedLogin)
        typedPassword = fromStdin ? readLine() : readHiddenLine(passwordPrompt);
    // The password is not asked for when the login could not be read, so this one test covers
    // input that ends early at either line.
    if (!typedPassword) {
        say(verb, replacing ? "нужны текущие логин и пароль оператора (строки 1 и 2), затем новые "
                              "логин и пароль (строки 3 и 4)"
                            : "нужны логин (первая строка) и пароль (вторая)");
        return std::nullopt;
    }
    if (typedLogin->empty()) {
        refuseSignIn(verb, "логин пуст");
        return std::nullopt;
    }
    // Nobody would type the blank back at the sign-in by chance.
    if (hasBlankAtAnEnd(*typedLogin)) {
        refuseSignIn(verb, "логин начинается или кончается пробелом");
        return std::nullopt;
    }
    const std::optional<std::string> login = loginInCp1251(*typedLogin);
    if (!login) {
        refuseSignIn(verb, "в логине есть знаки, которых нет в кодировке windows-1251");
        return std::nullopt;
    }
    if (typedPassword->empty()) {
        refuseSignIn(verb, "пароль пуст");
        return std::nullopt;
    }
    // Scripts give the password once. At a terminal, input that ends before the repetition yields
    // no value, which differs from the typed password and so counts as a mismatch.
    if (!fromStdin && readHiddenLine(againPrompt) != typedPassword) {
        refuseSignIn(verb, "пароли не совпадают");
        return std::nullopt;
    }
    return TypedSignIn{*login, std::move(*typedPassword)};
}

}  // namespace urna::tool
