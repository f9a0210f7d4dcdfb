// The server command as its own program, for the tests, until urna-operator's entry hands the
// verb "server" to it: the arguments are those that follow "urna-operator".
#include "server_command.h"

int main(int argc, char** argv) {
    return urna::tool::runServerCommand(argc - 1, argv + 1);
}
