// Starts a throwaway cluster, prints its socket folder and its server's process id on a line, and
// holds the cluster until its standard input ends: the tests of the cluster's clean-up end this
// program in each way a test program can end.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/test_server.h"

int main() {
    urna::test::TestServer server;
    std::ifstream pidFile(server.dataFolder() + "/postmaster.pid");
    std::string serverPid;
    std::getline(pidFile, serverPid);
    std::printf("%s %s\n", server.socketFolder().c_str(), serverPid.c_str());
    std::fflush(stdout);
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
