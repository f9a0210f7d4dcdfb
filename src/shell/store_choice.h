// Which election store the kiosk counts in: the one place that decides it.
#pragma once

#include <memory>
#include <string>

#include "election/election_store.h"

namespace urna {

// The election is on the server that urna-operator set for the kiosk at exePath, else in the
// kiosk folder. A settings file that cannot be read raises: such a kiosk must not count in its
// folder while the others count on the server.
std::unique_ptr<ElectionStore> chooseElectionStore(const std::string& exePath);

}  // namespace urna
