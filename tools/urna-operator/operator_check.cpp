#include "operator_check.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "base/codec.h"
#include "base/journal.h"
#include "command_line.h"
#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "terminal_input.h"

namespace urna::tool {
namespace {

constexpr const char* kWrongSignIn = "логин или пароль оператора неверны; ничего не изменено";

}  // namespace

std::optional<std::string> loginInCp1251(const std::string& utf8) {
    std::string login = utf8ToCp1251(utf8);
    if (cp1251ToUtf8(login) != utf8)
        return std::nullopt;
    return login;
}

std::unique_ptr<KioskLock> lockKioskFolder(const std::string& exePath, const char* verb) {
    auto lock = std::make_unique<KioskLock>(exePath);
    if (lock->heldElsewhere()) {
        fail(verb, "на папке " + lock->folder() +
                       " работает киоск: закройте его главное окно и повторите; ничего не "
                       "изменено");
        return nullptr;
    }
    if (!lock->held()) {
        fail(verb, "не удалось занять папку " + lock->folder() + ": " +
                       std::strerror(lock->error()) + "; ничего не изменено");
        return nullptr;
    }
    return lock;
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
        fail(verb, "нужны логин оператора (первая строка) и пароль (вторая); ничего не изменено");
        return std::nullopt;
    }
    const std::optional<std::string> cp1251Login = loginInCp1251(*login);
    if (!cp1251Login) {
        fail(verb, kWrongSignIn);
        return std::nullopt;
    }
    return TypedSignIn{*cp1251Login, std::move(*password)};
}

bool operatorConfirms(const std::string& exePath, bool passwordFromStdin, const char* verb) {
    const std::string settings = operatorSettingsPath(exePath);
    if (access(settings.c_str(), F_OK) != 0) {
        fail(verb, "вход оператора не задан (нет " + settings +
                       "): задайте его командой urna-operator; ничего не изменено");
        return false;
    }
    const std::optional<TypedSignIn> typed = readOperatorSignIn(passwordFromStdin, verb);
    if (!typed)
        return false;
    const bool accepted = operatorSignInMatches(exePath, typed->login, typed->password);
    journal::operatorSignIn(accepted);
    if (!accepted)
        fail(verb, kWrongSignIn);
    return accepted;
}

}  // namespace urna::tool
