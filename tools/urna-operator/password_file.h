// libpq's password file (~/.pgpass), where a kiosk keeps its login's password: the lines libpq
// reads for a connection string, written here so that the password is never typed on a command
// line (and so never lands in the shell's history).
#pragma once

#include <string>
#include <string_view>

#include "server_store/conninfo.h"

namespace urna::tool {

// The password file libpq reads for the connection: the string's passfile, else PGPASSFILE, else
// .pgpass in the home folder of the user this runs as (libpq takes it from the user database, not
// from HOME).
std::string passwordFilePath(const server::ConninfoOptions& options);

// The file's text with the password for the connection: one line "host:port:database:user:
// password" for each host the string names, fields escaped as libpq reads them. The new lines go
// first, where libpq looks first, and a line for the same host, port, database and user goes;
// every other line stays as it was.
std::string withPassword(std::string_view text, const server::ConninfoOptions& options,
                         std::string_view password);

// Stores the password for the connection in its password file: the whole file replaced atomically
// and left readable by its owner only (libpq ignores a file that others may read). Returns the
// file's path; raises urna::Error when it cannot, the file then as it was.
std::string storePassword(const server::ConninfoOptions& options, std::string_view password);

}  // namespace urna::tool
