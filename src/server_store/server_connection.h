// One connection to the election server over libpq: parameterised statements only, a time-out on
// every wait, and failures raised as urna::Error with a Russian message that names the server
// (host and port, never a password).
#pragma once

#include "server_store/libpq.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server_store/conninfo.h"

namespace urna::server {

// How long a connection attempt (to the whole host list: a connect_timeout in the string replaces
// it) and a statement may take; the window never waits longer.
inline constexpr int kConnectTimeoutSeconds = 5;
inline constexpr int kStatementTimeoutMilliseconds = 5000;
// The client gives the server's own statement time-out a second to report before it gives up.
inline constexpr std::chrono::milliseconds kReplyWait{kStatementTimeoutMilliseconds + 1000};

// The login of a person rather than of the kiosk: it replaces the connection string's user, and
// the password goes to the server in the connection handshake only.
struct Credentials {
    std::string user;  // UTF-8
    std::string password;
};

// A statement's result; the connection raises errors, so a result always holds rows or nothing.
class ServerResult {
public:
    explicit ServerResult(PGresult* result) : m_result(result, PQclear) {}

    int rows() const { return PQntuples(m_result.get()); }
    bool isNull(int row, int column) const { return PQgetisnull(m_result.get(), row, column) != 0; }
    std::string_view text(int row, int column) const;
    // The column as an integer; raises when it is not one.
    long long integer(int row, int column) const;
    bool boolean(int row, int column) const { return text(row, column) == "t"; }

private:
    std::unique_ptr<PGresult, void (*)(PGresult*)> m_result;
};

class ServerConnection {
public:
    // conninfo: a libpq connection string (or URI). credentials: the person's own login, if any.
    // Nothing connects until the first statement.
    explicit ServerConnection(std::string conninfo,
                              std::optional<Credentials> credentials = std::nullopt);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Connects now if not connected (a lost connection is replaced by a new one).
    void connect() { open(false); }
    // Connects now with the credentials: false when the server refused the login or password.
    // Raises when the server cannot be asked, or let the login in without checking its password.
    bool signIn() { return open(true); }
    void disconnect();

    // Runs one statement with its parameters as separate values (never pasted into the text);
    // nullopt is SQL NULL. Raises urna::Error on any failure. After a refusal by the server the
    // connection stays; after any other failure the next statement connects anew.
    ServerResult run(std::string_view sql, const std::vector<std::optional<std::string>>& params);
    ServerResult run(std::string_view sql,
                     std::initializer_list<std::optional<std::string>> params = {}) {
        return run(sql, std::vector<std::optional<std::string>>(params));
    }
    // Runs a script of several statements without parameters (schema set-up: fixed text only).
    void runScript(std::string_view sql);

    // How many statements (each one round trip) every connection of the process has sent: the
    // tests and benchmarks hold a handler to one.
    static int64_t statementsSent() { return s_statementsSent.load(); }

    // "host:port" of the server this connection reached or last failed to reach; before the
    // first connection, those the connection string gives (a socket folder stands for a host).
    const std::string& serverLabel() const { return m_label; }
    // The servers the connection string lists, as libpq took them at the last connection.
    const std::vector<ServerHost>& listedHosts() const { return m_hosts; }
    // From now on connects to this one server of the list, a standby too (server check).
    void onlyHost(const ServerHost& host) {
        disconnect();
        m_onlyHost = host;
    }

private:
    bool open(bool signingIn);
    // The checks of every new connection, on what was reached.
    void afterConnect();
    PGresult* send(std::string_view sql, const std::vector<std::optional<std::string>>* params);
    PGresult* awaitResult();
    // Refused: the server answered with an error (its transaction rolled back) and the
    // connection can go on. Otherwise the connection is dropped.
    enum class Failure { Refused, Broken };
    [[noreturn]] void fail(Failure failure, const std::string& message);

    std::string m_conninfo;
    std::optional<Credentials> m_credentials;
    std::string m_label;
    std::vector<ServerHost> m_hosts;
    std::optional<ServerHost> m_onlyHost;
    PGconn* m_connection = nullptr;

    static inline std::atomic<int64_t> s_statementsSent{0};
};

}  // namespace urna::server
