/*
 * Words numbers for the operator's Russian messages.
 */
#include "election/operator_wording.h"

#include "election/election_store.h"

namespace urna {

std::string countText(int64_t n, const char* one, const char* few, const char* many) {
    const int64_t a = n < 0 ? -n : n;
    const char* word = many;
    // The last two digits decide: 21 takes one and 22 few, but 11 to 14 take many, as does 111.
    if (a % 10 == 1 && a % 100 != 11)
        word = one;
    else if (a % 10 >= 2 && a % 10 <= 4 && (a % 100 < 12 || a % 100 > 14))
        word = few;
    return std::to_string(n) + " " + word;
}

std::string listsVersionText(int64_t listsVersion) {
    const int64_t election = ElectionStore::electionOf(listsVersion);
    std::string text = std::to_string(ElectionStore::changesInElection(listsVersion));
    // Elections count from 0, so 1 is shown as № 2 and the first goes unmentioned.
    if (election > 0)
        text += " (выборы № " + std::to_string(election + 1) + " на этом сервере)";
    return text;
}

}  // namespace urna
