// The voter roll of the shared election, kept on the server by the operator.
#include "base/case_fold.h"
#include "server_store/server_election.h"
#include "server_store/text_array.h"

namespace urna::server {

// Turns the rows of urna.read_roll into voters, in the order the server returns them.
std::optional<VoterRoll> ServerElection::readRoll() {
    const ServerResult result =
        operatorSession().run("SELECT name, class, checked_in FROM urna.read_roll()");
    // A result without rows is reported as no roll, so an empty VoterRoll is not returned from
    // here.
    if (result.rows() == 0)
        return std::nullopt;
    VoterRoll roll;
    for (int row = 0; row < result.rows(); ++row) {
        roll.push_back({std::string(result.text(row, 0)), std::string(result.text(row, 1)),
                        result.boolean(row, 2)});
    }
    return roll;
}

// The three arrays run in parallel: index i in each is the same voter, so the pushes must stay
// together. Without a roll each literal is "{}", the same as for a roll of no voters.
void ServerElection::storeRoll(const std::optional<VoterRoll>& roll) {
    std::vector<std::string> keys;
    std::vector<std::string> names;
    std::vector<std::string> classes;
    if (roll) {
        for (const RollVoter& voter : *roll) {
            // lookUpVoter makes its key with the same rollKey; the two must stay alike.
            keys.push_back(rollKey(voter.name));
            names.push_back(normalBlanks(voter.name));
            classes.push_back(voter.className);
        }
    }
    operatorSession().run(
        "SELECT urna.store_roll($1, $2, $3)",
        {textArrayLiteral(keys), textArrayLiteral(names), textArrayLiteral(classes)});
}

ElectionStore::VoterLookup ServerElection::lookUpVoter(std::string_view utf8Name) {
    std::string folded;
    foldCaseUtf8(utf8Name, folded);
    const ServerResult result = operatorSession().run(
        "SELECT roll_kept, name, class, checked_in FROM urna.look_up_voter($1, $2)",
        {rollKey(utf8Name), folded});
    VoterLookup lookup;
    lookup.rollKept = result.boolean(0, 0);
    // A null name leaves onRoll empty; rollKept and checkedIn are filled either way.
    if (!result.isNull(0, 1))
        lookup.onRoll = RollVoter{std::string(result.text(0, 1)), std::string(result.text(0, 2))};
    lookup.checkedIn = result.boolean(0, 3);
    return lookup;
}

}  // namespace urna::server
