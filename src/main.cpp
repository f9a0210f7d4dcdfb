#include "shell/startup.h"

int main(int argc, char** argv) {
    return urna::runKiosk(argc, argv);
}
