// The subverbs of "urna-operator kiosk", one file each: the kiosk folder and the kiosk session
// that a school's computer logs in to. Each takes the arguments from its own name on (argv[0] is
// the subverb) and returns the exit status as every verb does.
#pragma once

#include <string>

namespace urna::tool {

int runKioskCreateCommand(int argc, char** argv);
int runKioskRunCommand(int argc, char** argv);
// kiosk session install: autologin of the kiosk user into the kiosk session.
int runKioskSessionCommand(int argc, char** argv);
// kiosk stop: the operator ends the kiosk session for maintenance.
int runKioskStopCommand(int argc, char** argv);
// kiosk start: the kiosk session runs urna again.
int runKioskStartCommand(int argc, char** argv);

// The stop request in the kiosk folder (ending in "/"). While it is there, the kiosk session
// (urna-kiosk-session, which names the same file) ends urna and itself and starts no urna.
std::string kioskStopRequestPath(const std::string& folder);

}  // namespace urna::tool
