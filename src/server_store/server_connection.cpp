#include "server_store/server_connection.h"

#include <poll.h>
#include <sodium.h>

#include <cerrno>
#include <charconv>

#include "base/error.h"
#include "election/election_store.h"
#include "server_store/conninfo.h"
#include "server_store/server_errors.h"
#include "server_store/server_schema.h"

namespace urna::server {
namespace {

using Clock = std::chrono::steady_clock;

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

void setOption(ConninfoOptions& options, const std::string& key, std::string value) {
    for (auto& [name, current] : options) {
        if (name == key) {
            current = std::move(value);
            return;
        }
    }
    options.emplace_back(key, std::move(value));
}

// Waits until the socket is ready for events or the deadline passes; false on the deadline.
bool waitFor(int socket, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd polled{socket, events, 0};
        const int ready = poll(&polled, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return true;  // the next libpq call reports what is wrong with the socket
    }
}

void ignoreNotice(void*, const char*) {}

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
    if (optionValue(options, "connect_timeout").empty())
        setOption(options, "connect_timeout", std::to_string(kConnectTimeoutSeconds));
    std::string serverOptions = optionValue(options, "options");
    serverOptions += " -c statement_timeout=" + std::to_string(kStatementTimeoutMilliseconds);
    // The schema's functions refuse a kiosk that speaks another version, saying which to update.
    serverOptions +=
        " -c " + std::string(kSchemaVersionOption) + "=" + std::to_string(kSchemaVersion);
    setOption(options, "options", serverOptions);
    setOption(options, "client_encoding", "UTF8");
    if (optionValue(options, "application_name").empty())
        setOption(options, "application_name", "urna");
    if (m_credentials) {
        setOption(options, "user", m_credentials->user);
        setOption(options, "password", m_credentials->password);
    }

    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [name, value] : options) {
        keywords.push_back(name.c_str());
        values.push_back(value.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    m_connection = PQconnectdbParams(keywords.data(), values.data(), 0);
    for (auto& [name, value] : options) {
        if (name == "password")
            sodium_memzero(value.data(), value.size());
    }
    // The server's notices (a shutdown's warning) are no business of the kiosk's output.
    if (m_connection)
        PQsetNoticeProcessor(m_connection, &ignoreNotice, nullptr);
    if (!m_connection || PQstatus(m_connection) != CONNECTION_OK) {
        // The server asked for the password and did not take it.
        if (signingIn && m_connection && PQconnectionUsedPassword(m_connection)) {
            disconnect();
            return false;
        }
        const std::string cause = m_connection ? oneLine(PQerrorMessage(m_connection)) : "";
        fail(Failure::Broken, unreachableMessage(m_label, cause));
    }
    // A person's sign-in is checked by the server, or it is no sign-in at all.
    if (m_credentials && !PQconnectionUsedPassword(m_connection))
        fail(Failure::Broken, unverifiedSignInMessage(m_label));
    return true;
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
        if (!waitFor(socket, POLLIN | POLLOUT, deadline))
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
            if (!waitFor(socket, POLLIN, deadline)) {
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
    if (state == kListsChangedState)
        throw ListsChangedError(refusalMessage(m_label, state, cause));
    if (state == kPollsClosedState)
        throw PollsClosedError(ElectionStore::kPollsClosedText);
    fail(Failure::Refused, refusalMessage(m_label, state, cause));
}

}  // namespace urna::server
