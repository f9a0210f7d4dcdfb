/*
 * Measures each name of a post against the row widths of its ballot and its results page, and
 * words a line for those that do not fit in the normal face. The worse of the two fits decides how
 * the line ends; the two together decide which page it names.
 */
#include "setup/name_warnings.h"

#include <algorithm>

#include "base/codec.h"
#include "election/election_state.h"
#include "results/results_page.h"
#include "ui/name_face.h"
#include "ui/text.h"
#include "voting/ballot_page.h"

namespace urna {

std::vector<std::string> nameWarnings(PostId post, const CandidateList& names) {
    const Side side = postInfo(post).side;
    std::vector<std::string> lines;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const std::string& name = names[slot - 1];
        if (name == kEmptySlot)
            continue;
        const QString shown = toQt(name);
        const NameFit onBallot = nameFace(shown, ballotNameWidth(post)).fit;
        const NameFit onResults = nameFace(shown, resultsNameWidth(side)).fit;
        // Relies on NameFit's values running from the best fit to the worst. Smaller on the ballot
        // and Normal on the results gives Smaller, and the line names the ballot alone.
        const NameFit worst = std::max(onBallot, onResults);
        if (worst == NameFit::Normal)
            continue;
        // A name that is Normal on both pages was skipped above, so a Normal ballot means the
        // results row is too narrow.
        const std::string where = onBallot == NameFit::Normal    ? "результатов"
                                  : onResults == NameFit::Normal ? "бюллетеня"
                                                                 : "бюллетеня и результатов";
        std::string line = postTitle(post) + ", место " + std::to_string(slot) + ": имя «" +
                           cp1251ToUtf8(name) + "» не помещается в строку " + where;
        line += worst == NameFit::Smaller
                    ? " и показано мельче"
                    : " даже самым мелким шрифтом: оно сжато так, что его трудно прочесть; "
                      "сократите его";
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace urna
