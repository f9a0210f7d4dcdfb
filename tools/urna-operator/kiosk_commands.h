// The subverbs of "urna-operator kiosk", one file each. Each takes the arguments from its own name
// on (argv[0] is the subverb) and returns the exit status as every verb does.
#pragma once

namespace urna::tool {

int runKioskCreateCommand(int argc, char** argv);
int runKioskRunCommand(int argc, char** argv);

}  // namespace urna::tool
