/*
 * Plays a voter on the ballot pages through simulated clicks and typing, finding each widget by
 * name anew on every call. A post leads to its page through pageOf and to its widget names through
 * postInfo. A usual run opens voting, checks a name in on page 1, votes on the posts and moves
 * forward page by page.
 */
#include "support/ballot_driver.h"

#include <string>

#include "shell/main.h"
#include "support/ui_driver.h"
#include "ui/text.h"
#include "voting/ballot_page.h"

namespace urna::test {

QWidget* BallotDriver::page(int n) {
    return &m_kiosk.ballotPage(static_cast<ElectionPage>(n));
}

QWidget* BallotDriver::control(int n, const QString& name) {
    return widgetNamed(page(n), name);
}

QWidget* BallotDriver::postPanel(PostId post) {
    return control(pageOf(post), postInfo(post).ballotPanel);
}

QRadioButton* BallotDriver::radio(PostId post, int slot) {
    return named<QRadioButton>(page(pageOf(post)),
                               utf8(slotName(postInfo(post).ballotRadioPrefix, slot)));
}

QLineEdit* BallotDriver::nameField() {
    return named<QLineEdit>(page(1), "VFActivEdit");
}

bool BallotDriver::panelShown(PostId post) {
    return shown(postPanel(post));
}

void BallotDriver::openVoting() {
    click(widgetNamed(m_kiosk.Index, "InZorviPic"));
}

void BallotDriver::checkIn(const QString& name) {
    typeInto(nameField(), name);
    click(control(1, "VFActivEditBtn"));
}

void BallotDriver::select(PostId post, int slot) {
    // Clicks 6 pixels from the left edge at mid-height, on the button's indicator, because the
    // middle of a wide radio button can lie outside its clickable part.
    clickAt(radio(post, slot), {6, radio(post, slot)->height() / 2});
}

// A slot of 0 or less selects nothing and only presses the vote button, leaving the current choice
// as it is.
void BallotDriver::vote(PostId post, int slot) {
    if (slot > 0)
        select(post, slot);
    click(widgetNamed(postPanel(post), postInfo(post).ballotVoteButton));
}

void BallotDriver::forward(int n) {
    click(control(n, "VFNextBtn" + QString::number(n)));
}

}  // namespace urna::test
