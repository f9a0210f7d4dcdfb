#include "voting/zorvi3.h"

#include <QPushButton>

#include "shell/kiosk.h"
#include "shell/main.h"
#include "voting/zorvi1.h"

namespace urna {
namespace {

const BallotPageDesign kDesign{
    ElectionPage::Page3,
    {"VoteForm3", "Голосование", {221, 106}, {544, 375}, {536, 341}},
    "VoteBackPanel3",
    {QRect(8, 16, 201, 225), QRect(328, 16, 201, 225)},
    16,
    "VFNextBtn3",
    "Закончить голосование",
    QRect(376, 304, 156, 25),
    true,
};

}  // namespace

TVoteForm3::TVoteForm3() : BallotPage(kDesign) {
    buildBallot();
}

void TVoteForm3::forwardClicked() {
    nextVoterReset();
}

// The choices are cleared with the panels: a choice not cast is no one's to see.
void TVoteForm3::nextVoterReset() {
    Kiosk& k = kiosk();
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
}

}  // namespace urna
