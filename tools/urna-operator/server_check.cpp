/*
 * Tells the operator whether the shared election's server can take the kiosk's writes. It first
 * asks through one ServerElection for the schema, the lists' version and the commit wait, and a
 * schema of another version ends the check at once. When the connection string lists several
 * servers, each is then asked alone and the primaries are counted. An Error from the first part is
 * held until that list is printed, then thrown to the caller.
 */
#include "server_check.h"

#include <cstdio>
#include <optional>

#include "base/error.h"
#include "command_line.h"
#include "folder_store/operator_settings.h"
#include "people_text.h"
#include "server_store/server_election.h"
#include "server_store/server_schema.h"

namespace urna::tool {
namespace {

void printCommitWait(const server::CommitWait& wait) {
    if (wait.standbyNames.empty()) {
        std::printf("Записи не ждут резервного сервера.\n");
        return;
    }
    std::printf(
        "Каждая запись ждёт подтверждения резервного сервера (synchronous_standby_names = '%s'); "
        "синхронных резервных серверов подключено: %d.\n",
        wait.standbyNames.c_str(), wait.standbysInSync);
    // Being blocked is more than waiting: no write can finish until a standby connects, so
    // checkServer then reports a problem.
    if (wait.blocked()) {
        std::printf(
            "Ни один резервный сервер не подключён: ни отметка, ни голос не будут записаны. "
            "Запустите резервный сервер или очистите synchronous_standby_names.\n");
    }
}

// Each server of the list alone, standby or not; returns how many answered as a primary.
int checkEachHost(const std::string& conninfo, const std::vector<server::ServerHost>& hosts) {
    std::printf("Серверы строки подключения:\n");
    int primaries = 0;
    for (const server::ServerHost& host : hosts) {
        // A new connection for each server, narrowed to that one, so the answer cannot come from
        // another in the list. An Error is printed in its row and the loop goes on: a primary, a
        // standby and a silent server give 1.
        server::ServerConnection connection(conninfo);
        connection.onlyHost(host);
        try {
            const server::CommitWait wait = server::readCommitWait(connection);
            primaries += wait.inRecovery ? 0 : 1;
            std::printf("  %s — %s\n", connection.serverLabel().c_str(),
                        wait.inRecovery ? "резервный (только читает)" : "основной");
        } catch (const Error& error) {
            std::printf("  %s — %s\n", server::hostLabel(host).c_str(), error.message().c_str());
        }
    }
    return primaries;
}

}  // namespace

int checkServer(const std::string& exePath) {
    const std::optional<std::string> conninfo = readServerConninfo(exePath);
    if (!conninfo) {
        std::printf("Сервер выборов не задан: киоск ведёт выборы в своей папке.\n");
        return kExitOk;
    }
    server::ServerElection election(*conninfo);
    std::optional<Error> failure;
    bool ready = true;
    try {
        const int schema = election.schemaVersion();
        std::printf("%s.\n", server::schemaVersionsText(schema).c_str());
        if (schema != server::kSchemaVersion)
            return kExitProblem;
        const int64_t version = election.listsVersion();
        std::printf("Сервер выборов %s отвечает киоску; версия списков кандидатов: %s.\n",
                    election.serverLabel().c_str(), listsVersionText(version).c_str());
        const server::CommitWait wait = election.commitWait();
        printCommitWait(wait);
        ready = !wait.blocked();
    } catch (const Error& error) {
        // Kept rather than thrown here, so the list below can still show which servers answer.
        failure = error;
    }
    const std::vector<server::ServerHost> hosts = election.listedHosts();
    // A single server was already covered above, so the list is printed from two up.
    if (hosts.size() > 1 && checkEachHost(*conninfo, hosts) > 1) {
        std::printf(
            "Основных серверов больше одного: киоски пишут на первый из них, голоса на другом "
            "не видны. Остановите лишний и пересоздайте его резервным.\n");
        ready = false;
    }
    if (failure)
        throw *failure;
    return ready ? kExitOk : kExitProblem;
}

}  // namespace urna::tool
