#include <cstdio>
#include <string_view>

#include "shell/startup.h"

int main(int argc, char** argv) {
    // Answered before any window or display is needed.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("urna %s\n", URNA_VERSION);
        return 0;
    }
    return urna::runKiosk(argc, argv);
}
