// urna-operator server check: the kiosk's server, as the kiosk reaches it, and each server of its
// host list on its own.
#pragma once

#include <string>

namespace urna::tool {

// Prints what the check found; returns the exit status (0 ready, 1 not).
int checkServer(const std::string& exePath);

}  // namespace urna::tool
