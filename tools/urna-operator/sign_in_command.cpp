// urna-operator: sets the operator login and password with which the kiosk's settings open.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "command_line.h"
#include "commands.h"
#include "election/codec.h"
#include "election/error.h"
#include "election/operator_settings.h"
#include "election/paths.h"
#include "operator_check.h"
#include "terminal_input.h"

namespace urna::tool {
namespace {

constexpr const char* kUsage =
    "Usage: urna-operator [--password-stdin] [KIOSK_FOLDER | --kiosk KIOSK_FOLDER]\n"
    "       urna-operator COMMAND [--kiosk KIOSK_FOLDER] ...\n"
    "Sets the operator login and password of the kiosk in KIOSK_FOLDER (by default the folder\n"
    "of this command, where the urna program lies). They are kept in "
    "KIOSK_FOLDER/urnaoperator.ini,\n"
    "readable by its owner only: run this command as the user who runs the kiosk.\n"
    "\n"
    "Asks for the login, then twice for the password, which is not shown as it is typed.\n"
    "\n"
    "  --password-stdin  read the login from the first line of standard input and the password\n"
    "                    from the second (for scripts)\n"
    "  --help            show this text\n"
    "\n"
    "Команды дня выборов (urna-operator КОМАНДА --help расскажет о каждой):\n"
    "  status        состояние выборов и проверка файлов; --zero: проверка перед голосованием\n"
    "  report        протокол итогов в PDF (и CSV для таблиц)\n"
    "  new-election  перенести прошлые выборы в архив и начать новые\n"
    "  lists         списки кандидатов в CSV: lists export ФАЙЛ, lists import ФАЙЛ\n"
    "  server        общие выборы нескольких киосков на сервере PostgreSQL: set, off, check, "
    "init;\n"
    "                с заданным сервером команды выше работают с выборами на нём\n";

struct Options {
    bool passwordFromStdin = false;
    std::string folder;  // ends in "/"
};

int fail(const std::string& message) {
    std::fprintf(stderr, "urna-operator: %s\n", message.c_str());
    return kExitProblem;
}

bool hasBlankAtAnEnd(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !text.empty() && (blank(text.front()) || blank(text.back()));
}

std::optional<Options> parseSignInArguments(int argc, char** argv, bool& helpShown) {
    Options options;
    std::optional<std::string> folder;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            helpShown = true;
            return std::nullopt;
        }
        if (argument == "--password-stdin") {
            options.passwordFromStdin = true;
        } else if (argument == kKioskOption.name && i + 1 < argc && !folder) {
            folder = std::string(argv[++i]);
        } else if (argument.starts_with("--kiosk=") && !folder) {
            folder = std::string(argument.substr(std::string_view("--kiosk=").size()));
        } else if (argument.starts_with("-") || folder) {
            return std::nullopt;
        } else {
            folder = std::string(argument);
        }
    }
    options.folder = folder ? *folder : ExtractFilePath(executablePath());
    if (options.folder.empty())
        options.folder = "./";
    if (options.folder.back() != '/')
        options.folder += '/';
    return options;
}

int run(const Options& options) {
    if (!isFolder(options.folder))
        return fail("no such folder: " + options.folder);
    const std::string settingsPath = operatorSettingsPath(options.folder + "urna");

    std::optional<std::string> typedLogin;
    std::optional<std::string> typedPassword;
    if (options.passwordFromStdin) {
        typedLogin = readLine();
        typedPassword = readLine();
        if (!typedPassword)
            return fail("expected the login on the first line and the password on the second");
    } else {
        if (!isatty(STDIN_FILENO))
            return fail("standard input is not a terminal; use --password-stdin");
        std::fputs("Login: ", stderr);
        typedLogin = readLine();
        if (!typedLogin)
            return fail("no login given");
    }
    if (typedLogin->empty())
        return fail("the login is empty");
    // Nobody would type the blank back at the sign-in by chance.
    if (hasBlankAtAnEnd(*typedLogin))
        return fail("the login starts or ends with a blank; nothing was changed");
    const std::optional<std::string> login = loginInCp1251(*typedLogin);
    if (!login)
        return fail("the login holds characters that windows-1251 cannot store");

    if (!options.passwordFromStdin) {
        typedPassword = readHiddenLine("Password: ");
        if (!typedPassword)
            return fail("no password given");
    }
    if (typedPassword->empty())
        return fail("the password is empty");
    if (!options.passwordFromStdin && readHiddenLine("Password again: ") != typedPassword) {
        return fail("the two passwords differ; nothing was changed");
    }

    storeOperatorSettings(settingsPath, *login, *typedPassword);
    std::printf("The operator login and password are stored in %s\n", settingsPath.c_str());
    return 0;
}

}  // namespace

int runSignInCommand(int argc, char** argv) {
    bool helpShown = false;
    const std::optional<Options> options = parseSignInArguments(argc, argv, helpShown);
    if (helpShown)
        return 0;
    if (!options) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    try {
        return run(*options);
    } catch (const Error& error) {
        return fail(error.message());
    }
}

}  // namespace urna::tool
