// libpq connection strings as the kiosk keeps them: parsed by libpq itself, checked for what must
// never be in them, and named for messages by host and port alone.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace urna::server {

using ConninfoOptions = std::vector<std::pair<std::string, std::string>>;

// The options set in a connection string or URI, in libpq's order. Raises urna::Error naming the
// fault when libpq cannot parse it (the string itself is not repeated: it may hold a password).
ConninfoOptions parseConninfo(std::string_view conninfo);

// The value of an option, "" when it is not set.
std::string optionValue(const ConninfoOptions& options, std::string_view key);

// Raises urna::Error unless the string is fit to be stored for the kiosks: no password in it (the
// password file or a client certificate holds it), and a server reached over the network only
// with sslmode=verify-full, so that a kiosk talks to the real server and to nobody in between.
// A unix socket folder or the loopback address needs no certificate.
void checkKioskConninfo(std::string_view conninfo);

// One server of a host list: libpq's host, hostaddr and port entries at one place in their lists
// ("" where the list leaves it to libpq's default).
struct ServerHost {
    std::string host;
    std::string hostaddr;
    std::string port;
};

// The servers the options name, in their order; one with nothing set when they name none.
std::vector<ServerHost> serverHostsOf(const ConninfoOptions& options);

// "host:port" of one server for messages (the host name rather than its address).
std::string hostLabel(const ServerHost& host);

// The options with their host, hostaddr and port lists cut to the servers from first on.
ConninfoOptions withHostsFrom(ConninfoOptions options, const std::vector<ServerHost>& hosts,
                              size_t first);

// Raises urna::Error unless a kiosk may connect as the options say: a server reached over the
// network only with sslmode=verify-full, and a list of several servers only with
// target_session_attrs=read-write, so that the kiosk writes to the primary and never sits on a
// read-only standby. Checked on the stored string and again on the options libpq takes at each
// connection (a service file's and the environment's included).
void checkServerHosts(const ConninfoOptions& options);

// The host:port of each server the options give ("," between them), else the environment's
// (PGHOST, PGPORT), else libpq's defaults.
std::string serverLabelOf(const ConninfoOptions& options);

// A unix socket folder (or abstract socket), the loopback address or localhost: no network
// between the kiosk and the server.
bool isLocalServer(std::string_view host);

// Overwrites the password option's value, if any, before the options go.
void wipePassword(ConninfoOptions& options);

// Sets an option, replacing its value when it is already set.
void setOption(ConninfoOptions& options, const std::string& key, std::string value);

}  // namespace urna::server
