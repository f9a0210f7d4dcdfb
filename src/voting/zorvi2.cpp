#include "voting/zorvi2.h"

#include <QPushButton>

#include "ui/window_registry.h"

namespace urna {
TVoteForm2::TVoteForm2(WindowRegistry& windows)
    : BallotPage(ballotPageDesign(ElectionPage::Page2), windows) {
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
    BallotPage& page3 = windows().ballotPage(ElectionPage::Page3);
    page3.Show();
    page3.revealOpenPosts();
}

}  // namespace urna
