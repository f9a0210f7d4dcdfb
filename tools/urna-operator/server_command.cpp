// urna-operator server set / off / check / init: the shared election's server.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "command_line.h"
#include "commands.h"
#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "people_text.h"
#include "server_check.h"
#include "server_store/conninfo.h"
#include "server_store/server_connection.h"
#include "server_store/server_election.h"
#include "server_store/server_schema.h"

namespace urna::tool {
namespace {

constexpr const char* kVerb = "server";
constexpr const char* kHelp =
    "Использование: urna-operator server set СТРОКА [--kiosk ПАПКА]\n"
    "               urna-operator server off [--kiosk ПАПКА]\n"
    "               urna-operator server check [--kiosk ПАПКА]\n"
    "               urna-operator server init [СТРОКА_АДМИНИСТРАТОРА]\n"
    "Общие выборы: несколько киосков считают одни выборы на сервере PostgreSQL.\n"
    "\n"
    "  set    киоск в ПАПКЕ (по умолчанию папка этой команды) ведёт выборы на сервере, который\n"
    "         называет строка подключения libpq, например\n"
    "           \"host=vybory.school.local dbname=urna user=kiosk1 sslmode=verify-full\"\n"
    "         Строка хранится в ПАПКА/urnaoperator.ini. Пароля в ней нет: пароль киоска — в файле\n"
    "         паролей пользователя, от имени которого работает киоск (~/.pgpass, права 0600), или\n"
    "         сертификат клиента. К серверу по сети — только с sslmode=verify-full. Основной и\n"
    "         резервный серверы — списком с target_session_attrs=read-write, например\n"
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
    "\n"
    "  --kiosk ПАПКА  папка киоска\n"
    "  --help         эта справка\n"
    "\n"
    "Код выхода: 0 готово, 1 отказ или ошибка, 2 неверный вызов.\n";
constexpr const char* kUsage =
    "ожидается server set СТРОКА, server off, server check или server init";
// Reads of the settings file return at most 2047 characters, and the string is kept quoted.
constexpr size_t kMaxConninfoLength = 2045;

int setServer(const std::string& settingsPath, const std::string& conninfo) {
    if (conninfo.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        return fail(kVerb, "строка подключения должна быть одной строкой");
    if (conninfo.size() > kMaxConninfoLength)
        return fail(kVerb, "строка подключения слишком длинная");
    server::checkKioskConninfo(conninfo);
    storeServerConninfo(settingsPath, conninfo);
    std::fprintf(stderr, "Сервер выборов %s задан в %s.\n",
                 server::serverLabelOf(server::parseConninfo(conninfo)).c_str(),
                 settingsPath.c_str());
    std::fprintf(stderr, "Киоск, запущенный заново, ведёт выборы на этом сервере.\n");
    return kExitOk;
}

int removeServer(const std::string& settingsPath) {
    if (removeServerConninfo(settingsPath))
        std::fprintf(
            stderr, "Сервер выборов снят: киоск, запущенный заново, ведёт выборы в своей папке.\n");
    else
        std::fprintf(stderr, "Сервер выборов не был задан: киоск ведёт выборы в своей папке.\n");
    return kExitOk;
}

int initServer(const std::string& adminConninfo) {
    server::ServerConnection admin(adminConninfo);
    server::serverInit(admin);
    std::fprintf(stderr,
                 "Сервер выборов %s готов: схема urna (версия %d), роли %s и %s.\n"
                 "Теперь создайте учётные записи, например в psql:\n"
                 "  CREATE ROLE kiosk1 LOGIN IN ROLE %s;   \\password kiosk1\n"
                 "  CREATE ROLE ivanova LOGIN IN ROLE %s;  \\password ivanova\n",
                 admin.serverLabel().c_str(), server::kSchemaVersion, server::kKioskGroup,
                 server::kOperatorGroup, server::kKioskGroup, server::kOperatorGroup);
    return kExitOk;
}

int run(const Arguments& arguments) {
    const std::vector<std::string>& operands = arguments.operands;
    const std::string action = operands.empty() ? "" : operands[0];
    if (action == "init") {
        if (operands.size() > 2 || arguments.values.count(kKioskOption.name))
            return usageError(kVerb, "ожидается server init [СТРОКА_АДМИНИСТРАТОРА]");
        return initServer(operands.size() == 2 ? operands[1] : "");
    }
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
    return set ? setServer(settingsPath, operands[1]) : removeServer(settingsPath);
}

}  // namespace
}  // namespace urna::tool

int runServerCommand(int argc, char** argv) {
    using namespace urna::tool;
    const std::optional<Arguments> arguments = parseArguments(argc, argv, 1, {kKioskOption}, kVerb);
    if (!arguments)
        return kExitUsage;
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
