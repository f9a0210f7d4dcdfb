// The results protocol as an A4 PDF for the election committee to print and sign.
#pragma once

#include <string>
#include <vector>

#include "election/election_state.h"

namespace urna::tool {

struct ProtocolHeading {
    std::string title;      // UTF-8
    std::string when;       // the report's date and time
    std::string folder;     // the kiosk folder
    std::string server;     // the shared election's server ("host:port"), if it holds the election
    std::string pollsMark;  // the line at the top of every page: whether the voting has ended
    // Turnout against the voter roll, when there is one (rollTurnoutLines), below the voters.
    std::vector<std::string> rollTurnout;
};

// The PDF's bytes: the heading; per post its candidates in slot order with votes, share and bar,
// the leader or a tie, the post's votes and the voters who checked in without voting for it; then
// the problems found, under "Замечания", when there are any; the voters who checked in, the
// committee's signature lines, and on every page the polls' mark and
// the page number. The
// fonts are embedded. Raises urna::Error when no font with Cyrillic letters is installed.
std::string renderProtocolPdf(const ElectionState& state, const ProtocolHeading& heading);

}  // namespace urna::tool
