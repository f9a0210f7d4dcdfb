// urna-operator server: sets or removes the shared election's server, and prepares a server.
#pragma once

namespace urna::tool {

// argv[0] is "server", argv[1] the verb (set, off, init) or --help. Returns the exit status:
// 0 done, 1 refused or failed (the reason on standard error), 2 bad usage.
int runServerCommand(int argc, char** argv);

}  // namespace urna::tool
