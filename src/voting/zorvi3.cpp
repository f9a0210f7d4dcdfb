#include "voting/zorvi3.h"

#include <QLineEdit>
#include <QPushButton>

#include "shell/kiosk.h"
#include "shell/main.h"
#include "voting/zorvi1.h"

namespace urna {
TVoteForm3::TVoteForm3() : BallotPage(ballotPageDesign(ElectionPage::Page3)) {
    buildBallot();
}

// Prepares the three pages for the next voter and brings page 1 back in front.
void TVoteForm3::forwardClicked() {
    Kiosk& k = kiosk();
    k.VoteForm1->nameField()->setText(QString());
    for (const ElectionPage page : kPages) {
        for (const Side side : kSides)
            k.ballotPage(page).postPanel(side)->hide();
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
