#include "server_command.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "election/error.h"
#include "election/operator_settings.h"
#include "election/paths.h"
#include "election/server/conninfo.h"
#include "election/server/server_connection.h"
#include "election/server/server_election.h"
#include "election/server/server_schema.h"

namespace urna::tool {
namespace {

constexpr const char* kUsage =
    "Usage: urna-operator server set CONNINFO [--kiosk DIR]\n"
    "       urna-operator server off [--kiosk DIR]\n"
    "       urna-operator server check [--kiosk DIR]\n"
    "       urna-operator server init [ADMIN_CONNINFO]\n"
    "\n"
    "A shared election: several kiosks count one election on a PostgreSQL server.\n"
    "\n"
    "  set   makes the kiosk in DIR (by default the folder of this command) use the server that\n"
    "        the libpq connection string CONNINFO names, for example\n"
    "          \"host=vybory.school.local dbname=urna user=kiosk1 sslmode=verify-full\"\n"
    "        It is kept in DIR/urnaoperator.ini. The string holds no password: put the kiosk's\n"
    "        password into the password file of the user who runs the kiosk (~/.pgpass, mode\n"
    "        0600) or use a client certificate. A server reached over the network needs\n"
    "        sslmode=verify-full.\n"
    "  off   makes the kiosk in DIR count in its own folder again.\n"
    "  check connects to the server as the kiosk in DIR will (same string, same password file)\n"
    "        and says whether it can take part in the election.\n"
    "  init  creates, on the server, the election's schema and the roles urna_kiosk and\n"
    "        urna_operator, or brings them up to date; it changes no data. ADMIN_CONNINFO names\n"
    "        the database and a superuser (by default libpq's environment: PGHOST, PGDATABASE,\n"
    "        PGUSER...), for example: sudo -u postgres urna-operator server init dbname=urna\n"
    "  --help  show this text\n";

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// Reads of the settings file return at most 2047 characters, and the string is kept quoted.
constexpr size_t kMaxConninfoLength = 2045;

int fail(const std::string& message) {
    std::fprintf(stderr, "urna-operator server: %s\n", message.c_str());
    return kExitFailure;
}

int usage() {
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct Arguments {
    std::string verb;
    std::vector<std::string> operands;
    std::optional<std::string> kiosk;
};

std::optional<Arguments> parse(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--kiosk" && i + 1 < argc && !arguments.kiosk) {
            arguments.kiosk = argv[++i];
        } else if (argument.starts_with("--kiosk=") && !arguments.kiosk) {
            arguments.kiosk = std::string(argument.substr(8));
        } else if (argument.starts_with("-") && argument != "-") {
            return std::nullopt;
        } else if (arguments.verb.empty()) {
            arguments.verb = argument;
        } else {
            arguments.operands.emplace_back(argument);
        }
    }
    return arguments;
}

// The kiosk's executable path in its folder, or nothing when the folder is not there.
std::optional<std::string> kioskExePathOf(const Arguments& arguments) {
    std::string folder = arguments.kiosk ? *arguments.kiosk : ExtractFilePath(executablePath());
    if (folder.empty())
        folder = "./";
    if (folder.back() != '/')
        folder += '/';
    if (!isFolder(folder))
        return std::nullopt;
    return folder + "urna";
}

int setServer(const std::string& settingsPath, const std::string& conninfo) {
    if (conninfo.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        return fail("the connection string must be one line");
    if (conninfo.size() > kMaxConninfoLength)
        return fail("the connection string is too long");
    server::checkKioskConninfo(conninfo);
    storeServerConninfo(settingsPath, conninfo);
    std::printf("Сервер выборов %s задан в %s.\n",
                server::serverLabelOf(server::parseConninfo(conninfo)).c_str(),
                settingsPath.c_str());
    std::printf("Киоск, запущенный заново, ведёт выборы на этом сервере.\n");
    return 0;
}

int removeServer(const std::string& settingsPath) {
    if (removeServerConninfo(settingsPath))
        std::printf("Сервер выборов снят: киоск, запущенный заново, ведёт выборы в своей папке.\n");
    else
        std::printf("Сервер выборов не был задан: киоск ведёт выборы в своей папке.\n");
    return 0;
}

int checkServer(const std::string& exePath) {
    const std::optional<std::string> conninfo = readServerConninfo(exePath);
    if (!conninfo) {
        std::printf("Сервер выборов не задан: киоск ведёт выборы в своей папке.\n");
        return 0;
    }
    server::ServerElection election(*conninfo);
    const int64_t version = election.listsVersion();
    std::printf("Сервер выборов %s отвечает киоску; версия списков кандидатов: %lld.\n",
                election.serverLabel().c_str(), static_cast<long long>(version));
    return 0;
}

int initServer(const std::string& adminConninfo) {
    server::ServerConnection admin(adminConninfo);
    server::serverInit(admin);
    std::printf(
        "Сервер выборов %s готов: схема urna (версия %d), роли %s и %s.\n"
        "Теперь создайте учётные записи, например в psql:\n"
        "  CREATE ROLE kiosk1 LOGIN IN ROLE %s;   \\password kiosk1\n"
        "  CREATE ROLE ivanova LOGIN IN ROLE %s;  \\password ivanova\n",
        admin.serverLabel().c_str(), server::kSchemaVersion, server::kKioskGroup,
        server::kOperatorGroup, server::kKioskGroup, server::kOperatorGroup);
    return 0;
}

}  // namespace

int runServerCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    const std::optional<Arguments> arguments = parse(argc, argv);
    if (!arguments)
        return usage();
    try {
        if (arguments->verb == "init" && arguments->operands.size() <= 1 && !arguments->kiosk)
            return initServer(arguments->operands.empty() ? "" : arguments->operands[0]);
        const bool set = arguments->verb == "set" && arguments->operands.size() == 1;
        const bool off = arguments->verb == "off" && arguments->operands.empty();
        const bool check = arguments->verb == "check" && arguments->operands.empty();
        if (!set && !off && !check)
            return usage();
        const std::optional<std::string> exePath = kioskExePathOf(*arguments);
        if (!exePath)
            return fail("no such kiosk folder: " + arguments->kiosk.value_or("."));
        if (check)
            return checkServer(*exePath);
        const std::string settingsPath = operatorSettingsPath(*exePath);
        return set ? setServer(settingsPath, arguments->operands[0]) : removeServer(settingsPath);
    } catch (const Error& error) {
        return fail(error.message());
    }
}

}  // namespace urna::tool
