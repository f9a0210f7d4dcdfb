// The one place that chooses where a kiosk keeps its election.
#pragma once

#include <memory>
#include <string_view>

#include "election/election_store.h"

namespace urna {

// The election is on the server that urna-operator set in the kiosk folder's settings, else in the
// kiosk folder. A settings file that cannot be read raises: such a kiosk must not count in its
// folder while the others count on the server.
std::unique_ptr<ElectionStore> openElectionStore(std::string_view exePath);

}  // namespace urna
