#include "voting/zorvi3.h"

#include <QPushButton>

#include "election/election_store.h"
#include "ui/main_window.h"
#include "ui/window_registry.h"
#include "voting/zorvi1.h"

namespace urna {
TVoteForm3::TVoteForm3(WindowRegistry& windows)
    : BallotPage(ballotPageDesign(ElectionPage::Page3), windows) {
    buildBallot();
}

void TVoteForm3::forwardClicked() {
    nextVoterReset();
}

// The choices are cleared with the panels: a choice not cast is no one's to see. The store ends
// the voter's ballot last: a server that cannot be told then leaves the reset done all the same.
void TVoteForm3::nextVoterReset() {
    WindowRegistry& k = windows();
    k.VoteForm1->clearForNextVoter();
    for (const ElectionPage page : kPages) {
        for (const Side side : kSides)
            k.ballotPage(page).postPanel(side)->hide();
        k.ballotPage(page).clearChoices();
    }
    for (const ElectionPage page : kPages)
        k.ballotPage(page).forwardButton()->hide();
    for (const ElectionPage page : kPages)
        k.ballotPage(page).closePosts();
    if (!Close())
        return;
    k.Index->Show();
    k.VoteForm1->Show();
    k.store().endBallot();
}

}  // namespace urna
