// The operator's sign-in to the shared election's server, for the verbs that need the operator's
// own login there.
#pragma once

#include <memory>
#include <string>

#include "server_store/server_election.h"

namespace urna::tool {

// Asks for the operator's login and password as operatorConfirms does and signs in to the server
// with them; the server checks them. The election with the operator's session, or nullptr with
// the reason printed when they cannot be read or the server refuses them. Raises urna::Error when
// the server cannot be asked.
std::unique_ptr<server::ServerElection> signInToServer(const std::string& conninfo,
                                                       bool passwordFromStdin, const char* verb);

}  // namespace urna::tool
