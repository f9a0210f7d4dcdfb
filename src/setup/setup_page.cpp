/*
 * Builds a setup page from its design, with one candidate editor for each side, and stores the
 * editors' new lists when the page closes. FormClose collects the lists, has the store save them,
 * marks both editors as stored and then passes the lists to the ballot page of the same number.
 * Closing the last visible setup page also ends the operator's session.
 */
#include "setup/setup_page.h"

#include <QPalette>
#include <QPushButton>
#include <vector>

#include "election/election_store.h"
#include "ui/controls.h"
#include "ui/look.h"
#include "ui/main_window.h"
#include "ui/text.h"
#include "ui/window_registry.h"
#include "voting/ballot_page.h"

namespace urna {

SetupPage::SetupPage(const SetupPageDesign& design, WindowRegistry& windows)
    : Form(design.form), m_design(design), m_windows(windows) {
    if (design.blackWindow) {
        QPalette black = palette();
        black.setColor(QPalette::Window, kBlack);
        setPalette(black);
    }
    m_backPanel =
        makePanel(*this, this, design.backPanel, QRect(QPoint(0, 0), design.form.clientSize));
    setBackgroundPanel(m_backPanel);
    // Both editors must exist before any part is built, because the creation order switches
    // between the sides.
    for (const Side side : kSides) {
        m_editors[sideIndex(side)] = std::make_unique<CandidateEditor>(
            *this, postAt(design.page, side), design.editors[sideIndex(side)],
            [this] { relinkTabOrder(); });
    }
    for (const EditorStep& step : design.creationOrder)
        m_editors[sideIndex(step.side)]->build(step.part, m_backPanel);
    m_bottomButton = makeButton(*this, m_backPanel, design.bottomButton, design.bottomRect,
                                utf8(design.bottomCaption), ButtonKind::All);
    onClick(*m_bottomButton, [this] { bottomButtonClicked(); });
    describeControl(*m_bottomButton, utf8(design.bottomCaption),
                    page() == ElectionPage::Page3
                        ? "Сохраняет списки кандидатов и закрывает настройки"
                        : "Сохраняет списки этой страницы и переходит к следующей");
}

SetupPage::~SetupPage() = default;

// New lists go to the store, which zeroes their posts' counts with them, and the ballot page takes
// both once they are stored: until then it counts on the lists it shows, and what is stored is
// what is voted on. A list stored once is not stored again, so that its later votes are never
// zeroed.
void SetupPage::FormClose() {
    // An entry is null where that side has no new list; with both null the store and the ballot
    // page are left alone.
    const std::array<const CandidateList*, 2> lists{m_editors[0]->newList(),
                                                    m_editors[1]->newList()};
    if (lists[0] == nullptr && lists[1] == nullptr)
        return;
    BallotPage& ballot = windows().ballotPage(page());
    ballot.ensureTalliesLoaded();
    // Starts as the lists the ballot page shows; namesRead tells whether the store read the names
    // back into it.
    PageCandidates names = ballot.candidates();
    const ElectionStore::PageListsStored stored =
        windows().store().storeListsReadingBack(page(), lists, names);
    // If the store call throws, this is not reached: the lists stay new and the next close tries
    // them again.
    for (const std::unique_ptr<CandidateEditor>& editor : m_editors)
        editor->newListStored();
    if (stored.namesRead)
        ballot.takeStoredLists(lists, std::pair{stored.listsVersion, names});
    else
        ballot.takeStoredLists(lists);
}

// Close has to come before the search, or this page would find itself still visible and the
// session would not end.
void SetupPage::closeRequested() {
    if (!Close())
        return;
    for (const ElectionPage each : kPages) {
        if (windows().setupPage(each).isVisible())
            return;
    }
    windows().Index->endOperatorSession();
}

// setTabOrder links one pair at a time, so the whole chain is laid again after each new field:
// stops a, b, c give the pairs (a, b) and (b, c). The bottom button goes in last and stays the
// final stop.
void SetupPage::relinkTabOrder() {
    std::vector<QWidget*> order;
    for (const EditorStep& step : m_design.creationOrder) {
        for (QWidget* stop : m_editors[sideIndex(step.side)]->tabStops(step.part))
            order.push_back(stop);
    }
    order.push_back(m_bottomButton);
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

}  // namespace urna
