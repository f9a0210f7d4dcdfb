#include "server_store/server_connection.h"

#include <poll.h>
#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "base/error.h"
#include "election/election_store.h"
#include "server_store/conninfo.h"
#include "server_store/server_connect.h"
#include "server_store/server_errors.h"
#include "server_store/server_schema.h"

namespace urna::server {
namespace {

// libpq's messages end in a line break and may continue on indented lines: one line for a box.
std::string oneLine(std::string_view text) {
    std::string line;
    bool blank = false;
    for (const char c : text) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            blank = !line.empty();
            continue;
        }
        if (blank)
            line += ' ';
        blank = false;
        line += c;
    }
    return line;
}

void ignoreNotice(void*, const char*) {}

// libpq's reading of connect_timeout (0 or none: no limit; less than 2: 2), but never unlimited.
int connectTimeoutOf(const ConninfoOptions& options) {
    const std::string given = optionValue(options, "connect_timeout");
    int seconds = 0;
    const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), seconds);
    if (given.empty() || error != std::errc() || end != given.data() + given.size() ||
        seconds <= 0 || seconds > 3600)
        return kConnectTimeoutSeconds;
    return std::max(seconds, 2);
}

bool holdsNul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

}  // namespace

std::string_view ServerResult::text(int row, int column) const {
    return {PQgetvalue(m_result.get(), row, column),
            static_cast<size_t>(PQgetlength(m_result.get(), row, column))};
}

long long ServerResult::integer(int row, int column) const {
    const std::string_view value = text(row, column);
    long long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size())
        throw Error("Сервер выборов прислал не число: " + std::string(value));
    return number;
}

ServerConnection::ServerConnection(std::string conninfo, std::optional<Credentials> credentials)
    : m_conninfo(std::move(conninfo)), m_credentials(std::move(credentials)) {
    try {
        m_label = serverLabelOf(parseConninfo(m_conninfo));
    } catch (const Error&) {
        m_label = "?";  // the first statement reports the string's fault
    }
}

ServerConnection::~ServerConnection() {
    disconnect();
    if (m_credentials)
        sodium_memzero(m_credentials->password.data(), m_credentials->password.size());
}

void ServerConnection::disconnect() {
    if (m_connection)
        PQfinish(m_connection);
    m_connection = nullptr;
}

[[noreturn]] void ServerConnection::fail(Failure failure, const std::string& message) {
    if (failure != Failure::Refused)
        disconnect();
    throw Error(message);
}

bool ServerConnection::open(bool signingIn) {
    if (m_connection && PQstatus(m_connection) == CONNECTION_OK) {
        // A server that ended the connection while it was idle (a restart) has left word on the
        // socket: take a new connection now rather than lose the next statement to the old one.
        // (A shutdown sends a notice before it closes: read on while there is more.)
        for (;;) {
            pollfd polled{PQsocket(m_connection), POLLIN, 0};
            if (poll(&polled, 1, 0) <= 0)
                return true;
            if (!PQconsumeInput(m_connection) || PQstatus(m_connection) != CONNECTION_OK)
                break;
        }
    }
    disconnect();
    ConninfoOptions options;
    try {
        checkKioskConninfo(m_conninfo);
        options = parseConninfo(m_conninfo);
    } catch (const Error& error) {
        fail(Failure::Broken, error.message());
    }
    std::string serverOptions = optionValue(options, "options");
    serverOptions += " -c statement_timeout=" + std::to_string(kStatementTimeoutMilliseconds);
    // The schema's functions refuse a kiosk that speaks another version, saying which to update.
    serverOptions +=
        " -c " + std::string(kSchemaVersionOption) + "=" + std::to_string(kSchemaVersion);
    setOption(options, "options", serverOptions);
    setOption(options, "client_encoding", "UTF8");
    if (optionValue(options, "application_name").empty())
        setOption(options, "application_name", "urna");
    // Only the primary takes votes: libpq passes over a standby (and, in a list, tries the next).
    if (m_onlyHost) {
        options = withHostsFrom(std::move(options), {*m_onlyHost}, 0);
        setOption(options, "target_session_attrs", "any");
    } else if (optionValue(options, "target_session_attrs").empty()) {
        setOption(options, "target_session_attrs", "read-write");
    }
    if (m_credentials) {
        setOption(options, "user", m_credentials->user);
        setOption(options, "password", m_credentials->password);
    }

    // The string's connect_timeout, if any, is the deadline for the whole list, as ours is.
    const int connectSeconds = connectTimeoutOf(options);
    OpenedConnection opened;
    std::optional<std::string> refused;
    try {
        opened = openWithin(options, Clock::now() + std::chrono::seconds(connectSeconds));
    } catch (const Error& error) {
        refused = error.message();
    }
    wipePassword(options);
    if (refused)
        fail(Failure::Broken, *refused);
    m_connection = opened.connection;
    m_hosts = std::move(opened.hosts);
    m_label = opened.label;
    // The server's notices (a shutdown's warning) are no business of the kiosk's output.
    if (m_connection)
        PQsetNoticeProcessor(m_connection, &ignoreNotice, nullptr);
    if (!m_connection)
        fail(Failure::Broken, unreachableMessage(m_label, noAnswerCause(connectSeconds)));
    if (PQstatus(m_connection) != CONNECTION_OK) {
        // The server asked for the password and did not take it.
        if (signingIn && PQconnectionUsedPassword(m_connection)) {
            disconnect();
            return false;
        }
        fail(Failure::Broken, unreachableMessage(m_label, oneLine(PQerrorMessage(m_connection))));
    }
    afterConnect();
    return true;
}

void ServerConnection::afterConnect() {
    // What was reached, not only what the string asked for: a service file or PGHOST may lead
    // over the network, and a standby may have been reached where one host was named.
    if (!isLocalServer(PQhost(m_connection)) && !PQsslInUse(m_connection))
        fail(Failure::Broken, unencryptedMessage(m_label));
    const char* hotStandby = PQparameterStatus(m_connection, "in_hot_standby");
    if (!m_onlyHost && hotStandby && std::string_view(hotStandby) == "on")
        fail(Failure::Broken, readOnlyMessage(m_label));
    // A person's sign-in is checked by the server, or it is no sign-in at all.
    if (m_credentials && !PQconnectionUsedPassword(m_connection))
        fail(Failure::Broken, unverifiedSignInMessage(m_label));
}

ServerResult ServerConnection::run(std::string_view sql,
                                   const std::vector<std::optional<std::string>>& params) {
    // libpq takes C strings: a NUL would cut the text short and store something else.
    for (const std::optional<std::string>& param : params) {
        if (param && holdsNul(*param))
            fail(Failure::Refused, nulInTextMessage());
    }
    connect();
    return ServerResult(send(sql, &params));
}

void ServerConnection::runScript(std::string_view sql) {
    connect();
    PQclear(send(sql, nullptr));
}

PGresult* ServerConnection::send(std::string_view sql,
                                 const std::vector<std::optional<std::string>>* params) {
    const std::string text(sql);
    ++s_statementsSent;
    int sent = 0;
    if (params) {
        std::vector<const char*> values;
        for (const std::optional<std::string>& param : *params)
            values.push_back(param ? param->c_str() : nullptr);
        sent = PQsendQueryParams(m_connection, text.c_str(), static_cast<int>(values.size()),
                                 nullptr, values.data(), nullptr, nullptr, 0);
    } else {
        sent = PQsendQuery(m_connection, text.c_str());
    }
    if (!sent)
        fail(Failure::Broken, lostMessage(m_label, oneLine(PQerrorMessage(m_connection))));
    return awaitResult();
}

PGresult* ServerConnection::awaitResult() {
    const Clock::time_point deadline = Clock::now() + kReplyWait;
    const int socket = PQsocket(m_connection);
    for (int flushed; (flushed = PQflush(m_connection)) != 0;) {
        if (flushed < 0)
            fail(Failure::Broken, lostMessage(m_label, oneLine(PQerrorMessage(m_connection))));
        if (!waitForSocket(socket, POLLIN | POLLOUT, deadline))
            fail(Failure::Broken, noReplyMessage(m_label));
        if (!PQconsumeInput(m_connection))
            fail(Failure::Broken, lostMessage(m_label, oneLine(PQerrorMessage(m_connection))));
    }

    // Of several results (a script), the first error counts, else the last result.
    PGresult* kept = nullptr;
    auto keptFailed = [&] {
        const ExecStatusType status = PQresultStatus(kept);
        return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
    };
    for (;;) {
        while (PQisBusy(m_connection)) {
            if (!waitForSocket(socket, POLLIN, deadline)) {
                PQclear(kept);
                fail(Failure::Broken, noReplyMessage(m_label));
            }
            if (!PQconsumeInput(m_connection)) {
                PQclear(kept);
                fail(Failure::Broken, lostMessage(m_label, oneLine(PQerrorMessage(m_connection))));
            }
        }
        PGresult* next = PQgetResult(m_connection);
        if (!next)
            break;
        if (kept && keptFailed()) {
            PQclear(next);
            continue;
        }
        PQclear(kept);
        kept = next;
    }
    if (!kept || PQstatus(m_connection) != CONNECTION_OK) {
        const std::string cause = oneLine(PQerrorMessage(m_connection));
        PQclear(kept);
        fail(Failure::Broken, lostMessage(m_label, cause));
    }
    if (!keptFailed())
        return kept;

    const char* sqlState = PQresultErrorField(kept, PG_DIAG_SQLSTATE);
    const char* primary = PQresultErrorField(kept, PG_DIAG_MESSAGE_PRIMARY);
    const std::string state = sqlState ? sqlState : "";
    const std::string cause = primary ? oneLine(primary) : oneLine(PQresultErrorMessage(kept));
    PQclear(kept);
    // Class 57 is the server going down or cancelling from outside: the connection is done.
    if (state.starts_with("57") && state != "57014")
        fail(Failure::Broken, lostMessage(m_label, cause));
    // A read-only transaction: this server is (or has become) a standby. The next statement
    // connects anew, to the list's writable server.
    if (state == kReadOnlyState)
        fail(Failure::Broken, readOnlyMessage(m_label));
    if (state == kListsChangedState)
        throw ListsChangedError(refusalMessage(m_label, state, cause));
    if (state == kPollsClosedState)
        throw PollsClosedError(ElectionStore::kPollsClosedText);
    fail(Failure::Refused, refusalMessage(m_label, state, cause));
}

}  // namespace urna::server
