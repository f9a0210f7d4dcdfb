// urna-operator server sessions / server end-session PID: the kiosks' sessions on the election's
// server, which an operator lists and may end (one that holds a transaction open, say).
#include <climits>
#include <cstdio>
#include <optional>
#include <string>

#include "base/error.h"
#include "command_line.h"
#include "commands.h"
#include "folder_store/operator_settings.h"
#include "operator_check.h"
#include "polls_text.h"
#include "server_store/server_election.h"

namespace urna::tool {
namespace {

constexpr const char* kVerb = "server";
constexpr const char* kHelp =
    "Использование: urna-operator server sessions [--password-stdin] [--kiosk ПАПКА]\n"
    "               urna-operator server end-session PID [--password-stdin] [--kiosk ПАПКА]\n"
    "Сеансы учётных записей киосков на сервере выборов, заданном киоску в ПАПКЕ.\n"
    "\n"
    "  sessions     показывает каждый сеанс: его номер (PID), учётную запись, адрес, с какого\n"
    "               времени он открыт, что он делает и сколько он простаивает с открытой\n"
    "               транзакцией. Текста запросов не показывает.\n"
    "  end-session  заканчивает сеанс киоска с этим номером, например сеанс, который держит\n"
    "               транзакцию открытой; киоск этого сеанса при следующем действии подключится\n"
    "               заново. Сеансы операторов и администраторов сервера не заканчивает.\n"
    "Обе спрашивают логин и пароль оператора; их проверяет сервер.\n"
    "\n"
    "  --password-stdin  логин с первой строки стандартного ввода, пароль со второй\n"
    "  --kiosk ПАПКА     папка киоска (по умолчанию папка этой команды)\n"
    "  --help            эта справка\n"
    "\n"
    "Код выхода: 0 готово, 1 отказ или ошибка, 2 неверный вызов.\n";

// Turns the state names of PostgreSQL's pg_stat_activity into words for the operator. The idle
// time is added only for the two states with an open transaction: "idle in transaction" with 42
// seconds becomes "простаивает с открытой транзакцией 42 с".
std::string stateText(const server::KioskSession& session) {
    const std::string idle = session.idleInTransactionSeconds
                                 ? " " + std::to_string(*session.idleInTransactionSeconds) + " с"
                                 : "";
    if (session.state == "idle")
        return "ждёт запроса";
    if (session.state == "active")
        return "выполняет запрос";
    if (session.state == "idle in transaction")
        return "простаивает с открытой транзакцией" + idle;
    if (session.state == "idle in transaction (aborted)")
        return "простаивает с прерванной транзакцией" + idle;
    if (session.state == "fastpath function call")
        return "вызывает функцию";
    // A state without a translation is shown as the server gave it, so a name this list lacks
    // still reaches the operator.
    return session.state;
}

int listSessions(server::ServerElection& election) {
    const std::vector<server::KioskSession> sessions = election.kioskSessions();
    // No sessions is an ordinary answer and not a failure, so the status is 0 and the hint about
    // end-session is left out.
    if (sessions.empty()) {
        std::printf("Сеансов киосков на сервере выборов %s нет.\n", election.serverLabel().c_str());
        return kExitOk;
    }
    std::printf("Сеансы киосков на сервере выборов %s: %zu\n", election.serverLabel().c_str(),
                sessions.size());
    for (const server::KioskSession& session : sessions) {
        // A session without a client address came through the server's own Unix socket, as
        // PostgreSQL reports no address for those. The strings made for this call live until
        // printf returns, so their c_str() pointers hold long enough.
        std::printf("  PID %d  %s  %s  с %s  %s\n", session.pid, session.login.c_str(),
                    session.clientAddress ? session.clientAddress->c_str() : "сокет сервера",
                    timeForPeople(session.startedAt).c_str(), stateText(session).c_str());
    }
    std::printf("Закончить сеанс: urna-operator server end-session PID\n");
    return kExitOk;
}

int endSession(server::ServerElection& election, int pid) {
    const std::string where = " на сервере выборов " + election.serverLabel();
    // Three outcomes are kept apart: a session that is gone, one that was signalled but is still
    // there, and a PID that belongs to no kiosk session. Only the first gives status 0 here. The
    // last leaves the switch for the refusal below.
    switch (election.endKioskSession(pid)) {
        case server::EndedSession::Ended:
            std::fprintf(stderr, "Сеанс PID %d%s закончен.\n", pid, where.c_str());
            return kExitOk;
        case server::EndedSession::StillRunning:
            return fail(kVerb,
                        "сеанс PID " + std::to_string(pid) + where +
                            " получил сигнал, но ещё не закончился: проверьте server sessions");
        case server::EndedSession::NoKioskSession:
            break;
    }
    return refuse(kVerb, "нет сеанса киоска с PID " + std::to_string(pid) + where +
                             " (сеансы операторов и администраторов не заканчиваются)");
}

// A process id as the sessions' list shows it: digits only, at least 1.
std::optional<int> pidOf(const std::string& text) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const long long pid = std::stoll(text);
    // "2147483648" has ten digits and gets past the length test, so it is stopped here before the
    // cast could change its value. "0" is stopped here too, while "0042" gives 42.
    if (pid < 1 || pid > INT_MAX)
        return std::nullopt;
    return static_cast<int>(pid);
}

int run(int argc, char** argv) {
    // argv[0] is the verb itself, because runServerCommand passes argv moved on by one. This flag
    // then sets the usage text, the operand count and the action for the rest of the function.
    const bool end = std::string(argv[0]) == "end-session";
    const char* usage = end ? "ожидается server end-session PID" : "ожидается server sessions";
    Arguments arguments;
    std::string folder;
    // A value from beginVerb is an exit status to end with at once. Without one, the arguments and
    // the folder are filled in for the steps below.
    if (const auto done = beginVerb(
            argc, argv, {kVerb, kHelp, {{"--password-stdin", false}}, end ? 1u : 0u, usage},
            arguments, folder))
        return *done;
    std::optional<int> pid;
    // The PID is assigned inside the condition, and only for end-session, so dereferencing it
    // later is valid just when end is true. Checking it here means a mistyped number is refused
    // before a login and password are asked for.
    if (end && !(pid = pidOf(arguments.operands[0])))
        return usageError(kVerb, "PID — номер сеанса, как его показывает server sessions");
    try {
        const std::string exePath = kioskExePath(folder);
        const std::optional<std::string> conninfo = readServerConninfo(exePath);
        // A kiosk that keeps its election in its own folder has no server to ask, so the command
        // stops before the sign-in.
        if (!conninfo)
            return fail(kVerb, "киоску в " + folder + " не задан сервер выборов");
        server::ServerElection election(*conninfo, exePath);
        // Both actions wait for the operator's sign-in on this same election object, so the
        // listing and the ending run on the session that was just confirmed.
        if (!operatorSignsIn(election, arguments.has("--password-stdin"), kVerb))
            return kExitProblem;
        return end ? endSession(election, *pid) : listSessions(election);
    } catch (const Error& error) {
        return fail(kVerb, error.message());
    }
}

}  // namespace
}  // namespace urna::tool

int runServerSessionsCommand(int argc, char** argv) {
    return urna::tool::run(argc, argv);
}
