#include "voting/zorvi1.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>
#include <utility>

#include "base/error.h"
#include "base/journal.h"
#include "election/election_store.h"
#include "ui/controls.h"
#include "ui/message_boxes.h"
#include "ui/text.h"
#include "ui/window_registry.h"
#include "voting/zorvi2.h"

namespace urna {

namespace {
constexpr const char* kNotOnRollText =
    "Имени нет в списке избирателей. Проверьте, как оно написано.";
}  // namespace

TVoteForm1::TVoteForm1(WindowRegistry& windows)
    : BallotPage(ballotPageDesign(ElectionPage::Page1), windows) {
    // The check-in comes first in the creation order, so that Enter in the name field checks in.
    m_activEdit = makeEdit(*this, backPanel(), "VFActivEdit", {8, 8, 289, 21}, "Фамилия и Имя");
    QPushButton* checkIn =
        makeButton(*this, backPanel(), "VFActivEditBtn", {304, 6, 75, 25}, "OK", ButtonKind::Ok);
    onClick(*checkIn, [this] { VFActivEditBtnClick(); });
    describeControl(*m_activEdit, "Фамилия и Имя",
                    "Введите свои фамилию и имя и нажмите OK, чтобы открыть бюллетень");
    describeControl(*checkIn, "OK: отметиться",
                    "Отмечает избирателя по фамилии и имени и открывает бюллетень");
    m_memo = makeTextHolder(*this, backPanel(), "VFMemo", {400, 8, 17, 17});
    buildBallot();
}

// A name that is not on the voter roll, when there is one, is turned away, and so is a name that
// has checked in before; any other is recorded at once by its marker file, opens the six posts for
// one vote each, with nothing chosen, and shows the ballot of pages 1 and 2. A second press for
// the voter whose turn it is (Enter pressed twice) changes nothing. No check-in is taken while a
// page's lists cannot be read: that page could take no vote, nor once the polls are closed.
void TVoteForm1::VFActivEditBtnClick() {
    if (m_acceptedName == m_activEdit->text())
        return;
    for (const ElectionPage page : kPages)
        windows().ballotPage(page).ensureListsLoaded();
    const std::string name = m_activEdit->text().toStdString();  // UTF-8: every letter as typed
    ElectionStore::CheckIn checkIn;
    std::optional<StoredLists> lists;
    if (m_checkedInNotOpened && m_checkedInNotOpened->first == name) {
        checkIn = {true, m_checkedInNotOpened->second};
    } else {
        m_checkedInNotOpened.reset();
        try {
            // The lists come with the check-in where they changed since page 1 read them.
            ElectionStore::CheckInWithLists reply = windows().store().checkInShowing(
                name, windows().ballotPage(ElectionPage::Page1).listsVersion());
            checkIn = reply.checkIn;
            lists = std::move(reply.lists);
        } catch (const PollsClosedError& closed) {
            showPlainBox(utf8(closed.message()));
            return;
        }
    }
    if (!checkIn.onRoll) {
        // The voter may have mistyped: the page stays as it was for the name to be put right.
        showPlainBox(kNotOnRollText, journal::kNameNotOnRoll);
        return;
    }
    if (!checkIn.accepted) {
        showPlainBox("Уважаемый " + utf8(name) + ", вы уже проголосовали!", journal::kNameHasVoted);
        if (!Close())
            return;
        postPanel(Side::Left)->hide();
        return;
    }
    m_checkedInNotOpened.emplace(name, checkIn.listsVersion);
    for (const ElectionPage page : kPages) {
        windows().ballotPage(page).takeListsOf(checkIn.listsVersion, lists ? &*lists : nullptr);
    }
    m_checkedInNotOpened.reset();
    m_memo->clear();
    m_memo->appendPlainText("voted");
    for (const ElectionPage page : kPages) {
        windows().ballotPage(page).openPosts(checkIn.listsVersion);
        windows().ballotPage(page).clearChoices();
    }
    m_acceptedName = m_activEdit->text();
    BallotPage& page2 = windows().ballotPage(ElectionPage::Page2);
    postPanel(Side::Left)->show();
    postPanel(Side::Right)->show();
    page2.postPanel(Side::Right)->show();
    page2.postPanel(Side::Left)->show();
    forwardButton()->show();
}

void TVoteForm1::clearForNextVoter() {
    m_activEdit->setText(QString());
    m_acceptedName.reset();
}

void TVoteForm1::closeVoterBallot() {
    BallotPage::closeVoterBallot();
    m_acceptedName.reset();
}

void TVoteForm1::forwardClicked() {
    if (Close())
        windows().ballotPage(ElectionPage::Page2).Show();
}

}  // namespace urna
