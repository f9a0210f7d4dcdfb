// urna-operator: sets the operator login and password with which the kiosk's settings open.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"
#include "base/journal.h"
#include "command_line.h"
#include "commands.h"
#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "operator_check.h"
#include "sign_in_prompt.h"
#include "terminal_input.h"

namespace urna::tool {
namespace {

constexpr const char* kUsage =
    "Использование: urna-operator [--password-stdin] [ПАПКА_КИОСКА | --kiosk ПАПКА_КИОСКА]\n"
    "               urna-operator КОМАНДА [--kiosk ПАПКА_КИОСКА] ...\n"
    "               urna-operator --version\n"
    "Задаёт логин и пароль оператора киоска в ПАПКЕ_КИОСКА (по умолчанию папка этой команды, где\n"
    "лежит программа urna). Они хранятся в ПАПКА_КИОСКА/urnaoperator.ini, который может читать\n"
    "только его владелец: запускайте команду от имени пользователя, под которым работает киоск.\n"
    "В папке, общей с группой (с битом setgid, как у сеанса киоска), файл читает и группа (0640):\n"
    "там вход задаёт учётная запись оператора из группы киоска.\n"
    "\n"
    "Спрашивает логин, затем дважды пароль; пароль при вводе не виден. Если вход оператора уже\n"
    "задан, сначала спрашивает текущие логин и пароль и, если они неверны, ничего не меняет.\n"
    "\n"
    "  --password-stdin  читать всё со стандартного ввода (для сценариев), по строке:\n"
    "                    если вход ещё не задан — 1) логин, 2) пароль;\n"
    "                    если задан — 1) текущий логин, 2) текущий пароль, 3) новый логин,\n"
    "                    4) новый пароль\n"
    "  --version         версия программы\n"
    "  --help            эта справка\n"
    "\n"
    "Команды дня выборов (urna-operator КОМАНДА --help расскажет о каждой):\n"
    "  status        состояние выборов и проверка файлов; --zero: проверка перед голосованием\n"
    "  report        протокол итогов в PDF (и CSV для таблиц)\n"
    "  new-election  перенести прошлые выборы в архив и начать новые\n"
    "  lists         списки кандидатов в CSV: lists export ФАЙЛ, lists import ФАЙЛ\n"
    "  kiosk         папка киоска: kiosk create ПАПКА, kiosk run ПАПКА; сеанс киоска:\n"
    "                kiosk session install, kiosk stop, kiosk start\n"
    "  server        общие выборы нескольких киосков на сервере PostgreSQL: set, off, check, "
    "init;\n"
    "                с заданным сервером команды выше работают с выборами на нём\n"
    "\n"
    "Сообщения, вопросы и ошибки идут в стандартный поток ошибок, данные (справка, версия,\n"
    "отчёт status, списки lists export -) — в стандартный вывод.\n"
    "Код выхода: 0 готово, 1 отказ или ошибка, 2 неверный вызов.\n";
constexpr const char* kNothingChanged = "; ничего не изменено";

struct Options {
    bool passwordFromStdin = false;
    std::string folder;  // ends in "/"
};

// These two take no verb, unlike the functions of the same names used by the other commands,
// because setting the sign-in is what the program does when no command is named.
int fail(const std::string& message) {
    std::fprintf(stderr, "urna-operator: %s\n", message.c_str());
    return kExitProblem;
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "urna-operator: %s\nПодробнее: urna-operator --help\n", message.c_str());
    return kExitUsage;
}

// A word that is neither an existing folder nor a path is taken for a mistyped command.
bool looksLikeACommand(std::string_view argument) {
    return argument.find('/') == std::string_view::npos && !isFolder(std::string(argument));
}

std::string verbList(const std::vector<std::string_view>& verbs) {
    std::string list;
    for (const std::string_view verb : verbs)
        list += (list.empty() ? "" : ", ") + std::string(verb);
    return list;
}

// The options, or the exit status to end with (the help shown, or the reason printed).
std::variant<Options, int> parseSignInArguments(int argc, char** argv,
                                                const std::vector<std::string_view>& verbs) {
    Options options;
    std::optional<std::string> folder;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        }
        if (argument == "--password-stdin") {
            options.passwordFromStdin = true;
        } else if (argument == kKioskOption.name && i + 1 < argc && !folder) {
            folder = std::string(argv[++i]);
        } else if (argument.starts_with("--kiosk=") && !folder) {
            folder = std::string(argument.substr(std::string_view("--kiosk=").size()));
        } else if (!argument.starts_with("-") && !folder && looksLikeACommand(argument)) {
            // This test must stand before the one that accepts any plain word as a folder, or a
            // mistyped command would be reported as a missing folder.
            return usageError("нет такой команды: " + std::string(argument) +
                              " (команды: " + verbList(verbs) + ")");
        } else if (argument.starts_with("-") || folder) {
            std::fputs(kUsage, stderr);
            return kExitUsage;
        } else {
            folder = std::string(argument);
        }
    }
    // Without a folder argument the folder of the running program is used, not the current
    // directory.
    options.folder = folder ? *folder : ExtractFilePath(executablePath());
    // An empty folder, as "--kiosk=" gives, becomes the current directory. This has to come before
    // back(), which must not be called on an empty string.
    if (options.folder.empty())
        options.folder = "./";
    // Later code joins file names straight onto the folder, so "/srv/kiosk" becomes "/srv/kiosk/"
    // and a path that already ends in a slash is kept.
    if (options.folder.back() != '/')
        options.folder += '/';
    return options;
}

// A stored sign-in is replaced only by whoever knows it: the current login and password first.
bool currentSignInConfirmed(const std::string& exePath, bool fromStdin) {
    std::optional<std::string> login;
    std::optional<std::string> password;
    if (!fromStdin)
        std::fputs("Текущий логин оператора: ", stderr);
    login = readLine();
    // The password is read only after a login was read, so a missing password covers both cases
    // below, and login can be dereferenced once that test is passed.
    if (login)
        password = fromStdin ? readLine() : readHiddenLine("Текущий пароль: ");
    if (!password) {
        fail(std::string("вход оператора уже задан: нужны текущие логин и пароль (строки 1 и 2), "
                         "затем новые (строки 3 и 4)") +
             kNothingChanged);
        return false;
    }
    // The comparison is made with the windows-1251 form of the login. A login that cannot be
    // written in it is treated as wrong without comparing, and gets the same message as a wrong
    // password, so the reply does not tell which part failed.
    const std::optional<std::string> cp1251Login = loginInCp1251(*login);
    const bool accepted = cp1251Login && operatorSignInMatches(exePath, *cp1251Login, *password);
    // Both outcomes are recorded, which is why this stands before the test that returns.
    journal::operatorSignIn(accepted);
    if (!accepted) {
        fail(std::string("текущие логин или пароль оператора неверны") + kNothingChanged);
        return false;
    }
    return true;
}

// Nothing is written until the folder exists, input can be read, any stored sign-in has been
// confirmed and the new one is acceptable. Each of these steps returns early, so a failure in one
// keeps the current sign-in.
int run(const Options& options) {
    if (!isFolder(options.folder))
        return fail("нет такой папки: " + options.folder);
    const std::string exePath = kioskExePath(options.folder);
    const std::string settingsPath = operatorSettingsPath(exePath);
    // Input from a pipe has to be announced with the option, because the prompts and the repeated
    // password are meant for a person at a terminal.
    if (!options.passwordFromStdin && !isatty(STDIN_FILENO))
        return fail("стандартный ввод не терминал: укажите --password-stdin");

    // Asked once, before anything is stored, and used three times: it demands the current sign-in,
    // words the new prompts, and tells the journal whether this was the first one. Asking again
    // after the write would give a different answer.
    const bool replacing = operatorSignInStored(exePath);
    if (replacing && !currentSignInConfirmed(exePath, options.passwordFromStdin))
        return kExitProblem;
    const std::optional<TypedSignIn> typed =
        readNewSignIn(options.passwordFromStdin, replacing, nullptr);
    if (!typed)
        return kExitProblem;
    storeOperatorSettings(settingsPath, typed->login, typed->password);
    // Follows the write, so an exception while storing leaves no record of a change that did not
    // happen.
    journal::operatorSignInChanged(!replacing);
    std::fprintf(stderr, "Логин и пароль оператора записаны в %s\n", settingsPath.c_str());
    return kExitOk;
}

}  // namespace

int runSignInCommand(int argc, char** argv, const std::vector<std::string_view>& verbs) {
    const std::variant<Options, int> parsed = parseSignInArguments(argc, argv, verbs);
    // get_if gives a null pointer when the variant holds Options, so reaching the std::get below
    // proves that alternative is present.
    if (const int* end = std::get_if<int>(&parsed))
        return *end;
    try {
        return run(std::get<Options>(parsed));
    } catch (const Error& error) {
        return fail(error.message());
    }
}

}  // namespace urna::tool
