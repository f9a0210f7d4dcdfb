#include "server_store/server_connect.h"

#include <poll.h>

#include <cerrno>
#include <memory>

#include "base/error.h"

namespace urna::server {
namespace {

ConninfoOptions optionsOf(PGconn* connection) {
    ConninfoOptions options;
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> used(PQconninfo(connection),
                                                                        PQconninfoFree);
    for (const PQconninfoOption* option = used.get(); option && option->keyword; ++option) {
        if (option->val)
            options.emplace_back(option->keyword, option->val);
    }
    return options;
}

// The place in the list of the server libpq is trying now, from first on (libpq names a host
// by its name, else its address, and fills in the socket folder for a host left empty).
size_t currentHost(PGconn* connection, const std::vector<ServerHost>& hosts, size_t first) {
    const std::string host = PQhost(connection) ? PQhost(connection) : "";
    const std::string port = PQport(connection) ? PQport(connection) : "";
    for (size_t i = first; i < hosts.size(); ++i) {
        const ServerHost& listed = hosts[i];
        const bool sameHost = listed.host == host ||
                              (listed.host.empty() && listed.hostaddr == host) ||
                              (listed.host.empty() && listed.hostaddr.empty());
        if (sameHost && (listed.port.empty() || listed.port == port))
            return i;
    }
    return first;
}

std::string labelsFrom(const std::vector<ServerHost>& hosts, size_t first, size_t last) {
    std::string labels;
    for (size_t i = first; i <= last && i < hosts.size(); ++i)
        labels += (labels.empty() ? "" : ", ") + hostLabel(hosts[i]);
    return labels;
}

PGconn* start(const ConninfoOptions& options) {
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [name, value] : options) {
        keywords.push_back(name.c_str());
        values.push_back(value.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* connection = PQconnectStartParams(keywords.data(), values.data(), 0);
    if (!connection)
        throw Error("Нет памяти для подключения к серверу выборов");
    return connection;
}

}  // namespace

bool waitForSocket(int socket, short events, Clock::time_point deadline) {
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

OpenedConnection openWithin(const ConninfoOptions& options, Clock::time_point deadline) {
    OpenedConnection opened;
    PGconn* connection = start(options);
    // Nothing but a connection request (and, on a unix socket, the start-up packet with the
    // login's name) has gone out yet: the options libpq took are checked before a password can.
    opened.hosts = serverHostsOf(optionsOf(connection));
    if (PQstatus(connection) != CONNECTION_BAD) {
        try {
            checkServerHosts(optionsOf(connection));
        } catch (const Error&) {
            PQfinish(connection);
            throw;
        }
    }
    const std::vector<ServerHost>& hosts = opened.hosts;
    size_t first = 0;  // the first server of the list this attempt was given
    size_t current = currentHost(connection, hosts, first);
    auto shareEnd = [&] {
        const Clock::time_point now = Clock::now();
        const auto hostsLeft = static_cast<Clock::rep>(hosts.size() - current);
        return deadline <= now ? now : now + (deadline - now) / hostsLeft;
    };
    Clock::time_point currentEnd = shareEnd();
    PostgresPollingStatusType polled =
        PQstatus(connection) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    for (;;) {
        if (polled == PGRES_POLLING_OK || polled == PGRES_POLLING_FAILED) {
            opened.connection = connection;
            opened.label = polled == PGRES_POLLING_OK
                               ? hostLabel({PQhost(connection), "", PQport(connection)})
                               : labelsFrom(hosts, 0, hosts.size() - 1);
            return opened;
        }
        const short events = polled == PGRES_POLLING_READING ? POLLIN : POLLOUT;
        if (waitForSocket(PQsocket(connection), events, currentEnd)) {
            polled = PQconnectPoll(connection);
            const size_t now = currentHost(connection, hosts, first);
            if (now != current) {
                current = now;
                currentEnd = shareEnd();
            }
            continue;
        }
        // This server has not answered in its share: leave it, and try the rest of the list.
        PQfinish(connection);
        if (current + 1 >= hosts.size() || Clock::now() >= deadline) {
            opened.label = labelsFrom(hosts, 0, current);
            return opened;
        }
        first = current = current + 1;
        ConninfoOptions rest = withHostsFrom(options, hosts, first);
        connection = start(rest);
        wipePassword(rest);
        currentEnd = shareEnd();
        polled =
            PQstatus(connection) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    }
}

}  // namespace urna::server
