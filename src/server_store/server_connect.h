// Opening a connection to the writable server of a host list under one deadline for the whole
// list. libpq's own connect_timeout applies to each host in turn, so a first host that takes the
// connection and never answers would spend it all before the second is tried: here each host in
// turn gets an equal share of the time left, and one that has not answered in its share is left
// for the next.
#pragma once

#include "server_store/libpq.h"

#include <chrono>
#include <string>
#include <vector>

#include "server_store/conninfo.h"

namespace urna::server {

using Clock = std::chrono::steady_clock;

struct OpenedConnection {
    // Connected (CONNECTION_OK); or failed, its error message saying why; or null when the
    // deadline passed. The caller finishes it.
    PGconn* connection = nullptr;
    // The servers listed, as libpq took them (a service file's and the environment's included).
    std::vector<ServerHost> hosts;
    // host:port of the server reached, or of those that failed (", " between them).
    std::string label;
};

// Connects with the options to the first server of their list that libpq accepts (with
// target_session_attrs=read-write: the first writable one). Raises urna::Error, before anything
// is sent to a server, when the options libpq takes fail checkServerHosts.
OpenedConnection openWithin(const ConninfoOptions& options, Clock::time_point deadline);

// Waits until the socket is ready for events or the deadline passes; false on the deadline.
bool waitForSocket(int socket, short events, Clock::time_point deadline);

}  // namespace urna::server
