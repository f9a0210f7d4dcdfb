// The shared election as urna-operator's status and report show it.
#pragma once

#include <string_view>

#include "election/election_state.h"
#include "server_store/server_election.h"

namespace urna::server {

// Reads the election from the server in one snapshot (the operator's session) and checks its
// counts as the kiosk folder's are checked, with the settings file beside the kiosk at exePath.
// The folder's page files and voters folder play no part.
ElectionState readElectionState(ServerElection& election, std::string_view exePath);

}  // namespace urna::server
