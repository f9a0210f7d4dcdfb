// The verbs of urna-operator. Each takes the arguments from its own name on (argv[0] is the verb)
// and returns the exit status: 0 done, 1 a problem found or refused, 2 bad usage.
#pragma once

#include <string_view>
#include <vector>

namespace urna::tool {

// No verb: sets the operator's sign-in (argv[0] is the program). A word that names no folder is
// refused as a mistyped verb, with the list of verbs.
int runSignInCommand(int argc, char** argv, const std::vector<std::string_view>& verbs);

int runStatusCommand(int argc, char** argv);
int runReportCommand(int argc, char** argv);
int runNewElectionCommand(int argc, char** argv);
int runListsCommand(int argc, char** argv);
int runPollsCommand(int argc, char** argv);
int runRollCommand(int argc, char** argv);
int runVoterCommand(int argc, char** argv);
// The kiosk folder and its session: kiosk create, run, session install, stop, start
// (kiosk_command.cpp and a file per subverb).
int runKioskCommand(int argc, char** argv);
// What the journal calls a run of the kiosk verb: "kiosk create", or "kiosk" for no subverb.
std::string_view kioskJournalName(int argc, char** argv);

}  // namespace urna::tool

#ifdef URNA_OPERATOR_SERVER
// The election server, in server_command.cpp.
int runServerCommand(int argc, char** argv);
// server sessions and server end-session (argv[0]), in server_sessions_command.cpp.
int runServerSessionsCommand(int argc, char** argv);
#endif
