#include "voting/zorvi2.h"

#include <QPushButton>

#include "shell/kiosk.h"

namespace urna {
namespace {

const BallotPageDesign kDesign{
    ElectionPage::Page2,
    {"VoteForm2", "Голосование", {211, 118}, {544, 375}, {536, 341}},
    "VoteBackPanel2",
    {QRect(8, 8, 185, 225), QRect(328, 8, 201, 225)},
    24,
    "VFNextBtn2",
    "Далее",
    QRect(456, 312, 75, 25),
    true,
};

}  // namespace

TVoteForm2::TVoteForm2() : BallotPage(kDesign) {
    buildBallot();
}

void TVoteForm2::FormActivate() {
    forwardButton()->show();
}

// Page 3 shows its ballot only when this button brings it up, not when the voter comes back to it
// from another window, and only for the posts this check-in has not voted on yet.
void TVoteForm2::forwardClicked() {
    if (!Close())
        return;
    BallotPage& page3 = kiosk().ballotPage(ElectionPage::Page3);
    page3.Show();
    page3.revealOpenPosts();
}

}  // namespace urna
