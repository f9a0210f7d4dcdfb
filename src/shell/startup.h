// Program start-up and end.
#pragma once

namespace urna {

// Creates the ten windows beside the running executable, shows the main window and runs the
// event loop until the program ends. Returns the process's exit code.
int runKiosk(int argc, char** argv);

}  // namespace urna
