// urna-operator: the election committee's command beside the kiosk. Without a verb it sets the
// operator's sign-in; each verb is one step of the election day.
#include <string_view>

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
    if (argc >= 2) {
        for (const Verb& verb : kVerbs) {
            if (verb.name == argv[1])
                return verb.run(argc - 1, argv + 1);
        }
    }
    return urna::tool::runSignInCommand(argc, argv);
}
