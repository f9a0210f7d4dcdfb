// urna-operator: the election committee's command beside the kiosk. Without a verb it sets the
// operator's sign-in; each verb is one step of the election day.
#include <cstdio>
#include <string_view>
#include <vector>

#include "commands.h"

namespace {

struct Verb {
    std::string_view name;
    int (*run)(int argc, char** argv);
};

constexpr Verb kVerbs[] = {
    {"status", urna::tool::runStatusCommand},
    {"report", urna::tool::runReportCommand},
    {"new-election", urna::tool::runNewElectionCommand},
    {"lists", urna::tool::runListsCommand},
#ifdef URNA_OPERATOR_SERVER
    {"server", runServerCommand},  // built when server_command.cpp is there
#endif
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("urna-operator %s\n", URNA_VERSION);
        return 0;
    }
    std::vector<std::string_view> names;
    for (const Verb& verb : kVerbs) {
        if (argc >= 2 && verb.name == argv[1])
            return verb.run(argc - 1, argv + 1);
        names.push_back(verb.name);
    }
    return urna::tool::runSignInCommand(argc, argv, names);
}
