// urna-operator server set / off / check / init: the shared election's server.
#include <sodium.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "command_line.h"
#include "commands.h"
#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "password_file.h"
#include "people_text.h"
#include "server_check.h"
#include "server_store/conninfo.h"
#include "server_store/server_connection.h"
#include "server_store/server_election.h"
#include "server_store/server_schema.h"
#include "terminal_input.h"

namespace urna::tool {
namespace {

constexpr const char* kVerb = "server";
constexpr const char* kHelp =
    "Использование: urna-operator server set СТРОКА [--password-stdin] [--kiosk ПАПКА]\n"
    "               urna-operator server off [--kiosk ПАПКА]\n"
    "               urna-operator server check [--kiosk ПАПКА]\n"
    "               urna-operator server init [СТРОКА_АДМИНИСТРАТОРА]\n"
    "               urna-operator server init --sql\n"
    "               urna-operator server sessions [--password-stdin] [--kiosk ПАПКА]\n"
    "               urna-operator server end-session PID [--password-stdin] [--kiosk ПАПКА]\n"
    "Общие выборы: несколько киосков считают одни выборы на сервере PostgreSQL.\n"
    "\n"
    "  set    киоск в ПАПКЕ (по умолчанию папка этой команды) ведёт выборы на сервере, который\n"
    "         называет строка подключения libpq, например\n"
    "           \"host=vybory.school.local dbname=urna user=kiosk1 sslmode=verify-full\"\n"
    "         Строка хранится в ПАПКА/urnaoperator.ini. Пароля в ней нет: команда спрашивает\n"
    "         пароль учётной записи киоска (без эха) и записывает его в файл паролей того, кто\n"
    "         её запустил (~/.pgpass, права 0600); запустите её от имени пользователя киоска.\n"
    "         Пустой пароль (Enter) оставляет файл паролей как есть: например, для сертификата\n"
    "         клиента. К серверу по сети — только с sslmode=verify-full. Основной и резервный\n"
    "         серверы — списком с target_session_attrs=read-write, например\n"
    "           \"host=a.school.local,b.school.local dbname=urna user=kiosk1\n"
    "            sslmode=verify-full target_session_attrs=read-write\"\n"
    "  off    киоск в ПАПКЕ снова ведёт выборы в своей папке.\n"
    "  check  подключается к серверу так же, как киоск в ПАПКЕ, и говорит, готов ли сервер и\n"
    "         ждёт ли каждая запись резервного сервера; для нескольких серверов в строке —\n"
    "         какой из них основной, какой резервный.\n"
    "  init   создаёт на сервере схему выборов и роли urna_kiosk и urna_operator или обновляет\n"
    "         их, не меняя данных. Строка называет базу и суперпользователя (по умолчанию\n"
    "         переменные libpq: PGHOST, PGDATABASE, PGUSER...), например:\n"
    "           sudo -u postgres urna-operator server init dbname=urna\n"
    "         С --sql печатает тот же сценарий SQL, ничего не подключая, для psql на сервере:\n"
    "           urna-operator server init --sql > urna-schema.sql\n"
    "  sessions и end-session PID  показывают сеансы учётных записей киосков на сервере и\n"
    "         заканчивают один из них; спрашивают логин и пароль оператора (их --help).\n"
    "\n"
    "  --kiosk ПАПКА     папка киоска\n"
    "  --password-stdin  пароль киоска с первой строки стандартного ввода (для сценариев)\n"
    "  --help            эта справка\n"
    "\n"
    "Код выхода: 0 готово, 1 отказ или ошибка, 2 неверный вызов.\n";
constexpr const char* kUsage =
    "ожидается server set СТРОКА, server off, server check, server init, server sessions или "
    "server end-session PID";
// Reads of the settings file return at most 2047 characters, and the string is kept quoted.
constexpr size_t kMaxConninfoLength = 2045;

// The kiosk login's password as typed at the terminal (no echo; without a terminal, the first line
// of standard input), or that line without a prompt; nothing for an empty line or no input.
std::optional<std::string> readKioskPassword(const server::ConninfoOptions& options,
                                             bool fromStdin) {
    std::optional<std::string> password;
    if (fromStdin) {
        password = readLine();
    } else {
        const std::string user = server::optionValue(options, "user");
        const std::string prompt = "Пароль учётной записи " + (user.empty() ? "киоска" : user) +
                                   " на сервере (Enter — не менять файл паролей): ";
        password = readHiddenLine(prompt.c_str());
    }
    // Pressing Enter counts as no password: the optional is emptied, so setServer needs one test
    // to skip the password file and still store the connection string.
    if (password && password->empty())
        password.reset();
    return password;
}

// Checks come first, then the password, then the settings file. The string is written only after
// the password has been stored or deliberately left out, so an exception from any earlier step
// leaves the settings file as it was.
int setServer(const std::string& settingsPath, const std::string& conninfo,
              bool passwordFromStdin) {
    // The view is given its length of 3 because a plain literal would end at the NUL and leave
    // that character out of the search. A line break would split the value in the settings file,
    // which holds it on one line.
    if (conninfo.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        return fail(kVerb, "строка подключения должна быть одной строкой");
    // size() counts bytes, not letters, so a Cyrillic letter in UTF-8 takes two of them. A string
    // of exactly 2045 bytes passes, and with its two quotes fills the 2047 that a read returns;
    // 2046 is refused here instead of being cut short later.
    if (conninfo.size() > kMaxConninfoLength)
        return fail(kVerb, "строка подключения слишком длинная");
    // Nothing is returned to this function, so a refusal can reach it only as an exception, which
    // skips the password prompt and both writes. An urna::Error raised here becomes a printed
    // reason and status 1 in runServerCommand.
    server::checkKioskConninfo(conninfo);
    const server::ConninfoOptions options = server::parseConninfo(conninfo);
    std::optional<std::string> password = readKioskPassword(options, passwordFromStdin);
    if (password) {
        // The destructor overwrites the password when the block ends, also when storePassword
        // throws. It holds a reference, so it clears the characters of the one string declared
        // above and not a copy. sodium_memzero is used because a plain memset before destruction
        // may be optimised away.
        struct Wipe {
            std::string& text;
            ~Wipe() { sodium_memzero(text.data(), text.size()); }
        } wipe{*password};
        // The parsed options go along with the password, because an entry in a libpq password file
        // is matched by host, port, database and user. The returned file name is only for the
        // message.
        const std::string file = storePassword(options, *password);
        std::fprintf(stderr, "Пароль учётной записи киоска записан в %s.\n", file.c_str());
    }
    storeServerConninfo(settingsPath, conninfo);
    // The message shows a label made from the options and not the string itself, which may hold
    // more than a person needs to see.
    std::fprintf(stderr, "Сервер выборов %s задан в %s.\n", server::serverLabelOf(options).c_str(),
                 settingsPath.c_str());
    std::fprintf(stderr, "Киоск, запущенный заново, ведёт выборы на этом сервере.\n");
    return kExitOk;
}

// Removing a server that was never set also ends with status 0, so a script can repeat the
// command. The result of removeServerConninfo only chooses between the two messages.
int removeServer(const std::string& settingsPath) {
    if (removeServerConninfo(settingsPath))
        std::fprintf(
            stderr, "Сервер выборов снят: киоск, запущенный заново, ведёт выборы в своей папке.\n");
    else
        std::fprintf(stderr, "Сервер выборов не был задан: киоск ведёт выборы в своей папке.\n");
    return kExitOk;
}

// An empty string names no host, database or user, so libpq takes them from its environment
// variables and defaults. Running this again is part of normal use: after new kiosk logins are
// created, a second init records them, as the printed text asks.
int initServer(const std::string& adminConninfo) {
    server::ServerConnection admin(adminConninfo);
    server::serverInit(admin);
    // The six conversions take the label, the schema version, the kiosk and operator groups for
    // the first line, then the same two groups again for the CREATE ROLE examples. Keep the
    // arguments in that order when the text changes. The doubled backslash prints one, as psql's
    // \password needs.
    std::fprintf(stderr,
                 "Сервер выборов %s готов: схема urna (версия %d), роли %s и %s.\n"
                 "Теперь создайте учётные записи, например в psql:\n"
                 "  CREATE ROLE kiosk1 LOGIN IN ROLE %s;   \\password kiosk1\n"
                 "  CREATE ROLE ivanova LOGIN IN ROLE %s;  \\password ivanova\n"
                 "и выполните server init ещё раз: он записывает каждую учётную запись киоска\n"
                 "(без этого киоск не отметит ни одного избирателя).\n",
                 admin.serverLabel().c_str(), server::kSchemaVersion, server::kKioskGroup,
                 server::kOperatorGroup, server::kKioskGroup, server::kOperatorGroup);
    return kExitOk;
}

// psql stops at the first error; the script's transaction then stores nothing.
int printInitScript() {
    std::printf("\\set ON_ERROR_STOP on\n%s", server::serverInitScript());
    // Output to a file or a pipe is buffered, so a write can still fail after printf returns.
    // Flushing here brings that failure out while the exit status can still report it.
    return std::fflush(stdout) == 0 ? kExitOk : fail(kVerb, "сценарий SQL не записан");
}

// Handles init first, because it works on a server and needs no kiosk folder. What is left is
// checked for its operand count, then for an existing folder, and only then are paths made from
// that folder.
int run(const Arguments& arguments) {
    const std::vector<std::string>& operands = arguments.operands;
    // With no operands the action is empty, matches none of the names below and ends in the usage
    // error.
    const std::string action = operands.empty() ? "" : operands[0];
    if (action == "init") {
        const bool sql = arguments.has("--sql");
        // The action itself counts as an operand. So "init dbname=urna" has two and is accepted,
        // while "init --sql dbname=urna" has two against a limit of one and is refused, since the
        // script is printed without a connection.
        if (operands.size() > (sql ? 1 : 2) || arguments.values.count(kKioskOption.name))
            return usageError(kVerb, "ожидается server init [СТРОКА_АДМИНИСТРАТОРА] или --sql");
        if (sql)
            return printInitScript();
        return initServer(operands.size() == 2 ? operands[1] : "");
    }
    if (arguments.has("--sql"))
        return usageError(kVerb, "--sql только для server init");
    // set needs its connection string as a second operand, while off and check take none. "server
    // set" alone therefore leaves this false, and the next test refuses it.
    const bool set = action == "set" && operands.size() == 2;
    if (!set && !((action == "off" || action == "check") && operands.size() == 1))
        return usageError(kVerb, kUsage);
    const std::string folder = kioskFolder(arguments);
    if (!isFolder(folder))
        return fail(kVerb, "нет такой папки: " + folder);
    const std::string exePath = kioskExePath(folder);
    if (action == "check")
        return checkServer(exePath);
    const std::string settingsPath = operatorSettingsPath(exePath);
    // Past the checks above the action is either set or off, so a false value here means off.
    // operands[1] exists because set is true only with exactly two operands.
    return set ? setServer(settingsPath, operands[1], arguments.has("--password-stdin"))
               : removeServer(settingsPath);
}

}  // namespace
}  // namespace urna::tool

int runServerCommand(int argc, char** argv) {
    using namespace urna::tool;
    // These two verbs have their own help and options, so they leave before the parser below can
    // refuse them. Moving argv on by one makes the verb argv[0], which is where the sessions
    // command looks for it.
    if (argc >= 2 &&
        (std::string_view(argv[1]) == "sessions" || std::string_view(argv[1]) == "end-session"))
        return runServerSessionsCommand(argc - 1, argv + 1);
    const std::optional<Arguments> arguments = parseArguments(
        argc, argv, 1, {kKioskOption, {"--sql", false}, {"--password-stdin", false}}, kVerb);
    if (!arguments)
        return kExitUsage;
    // Help is answered before run looks at the operands, so it works without an action, and it
    // goes to standard output because here it is the requested result.
    if (arguments->help) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    try {
        return run(*arguments);
    } catch (const urna::Error& error) {
        return fail(kVerb, error.message());
    }
}
