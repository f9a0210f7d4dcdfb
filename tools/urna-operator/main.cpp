// urna-operator: the election committee's command beside the kiosk. Without a verb it sets the
// operator's sign-in; each verb is one step of the election day.
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "base/journal.h"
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
    {"polls", urna::tool::runPollsCommand},
    {"roll", urna::tool::runRollCommand},
    {"voter", urna::tool::runVoterCommand},
    {"kiosk", urna::tool::runKioskCommand},
#ifdef URNA_OPERATOR_SERVER
    {"server", runServerCommand},  // built when server_command.cpp is there
#endif
};

// A run that only shows a help changes nothing and goes unjournaled.
bool asksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h")
            return true;
    }
    return false;
}

int runJournaled(std::string_view name, int argc, char** argv, const std::function<int()>& run) {
    if (asksForHelp(argc, argv))
        return run();
    urna::journal::commandStarted(name);
    const int status = run();
    urna::journal::commandEnded(name, status);
    return status;
}

std::string_view journalName(const Verb& verb, int argc, char** argv) {
    if (verb.run == urna::tool::runKioskCommand)
        return urna::tool::kioskJournalName(argc - 1, argv + 1);
    return verb.name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("urna-operator %s\n", URNA_VERSION);
        return 0;
    }
    urna::journal::setProgram("urna-operator");
    std::vector<std::string_view> names;
    for (const Verb& verb : kVerbs) {
        if (argc >= 2 && verb.name == argv[1])
            return runJournaled(journalName(verb, argc, argv), argc, argv,
                                [&] { return verb.run(argc - 1, argv + 1); });
        names.push_back(verb.name);
    }
    return runJournaled("sign-in", argc, argv,
                        [&] { return urna::tool::runSignInCommand(argc, argv, names); });
}
