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

// "host:port" for messages: the host and port the options give, else the environment's
// (PGHOST, PGPORT), else libpq's defaults.
std::string serverLabelOf(const ConninfoOptions& options);

}  // namespace urna::server
