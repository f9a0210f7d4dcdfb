#include "results/results_page.h"

#include <QPushButton>

#include "base/conversions.h"
#include "election/election_store.h"
#include "ui/look.h"
#include "ui/text.h"
#include "ui/window_registry.h"

namespace urna {
namespace {

constexpr int kTitleTop = 16;
constexpr int kFirstRowTop = 32;
constexpr int kRowPitch = 16;
constexpr int kLabelHeight = 13;
constexpr QSize kNameSize{47, kLabelHeight};
constexpr QSize kCountSize{41, kLabelHeight};

int rowTop(int slot) {
    return kFirstRowTop + kRowPitch * (slot - 1);
}

}  // namespace

ResultsPage::ResultsPage(const ResultsPageDesign& design, WindowRegistry& windows)
    : Form(design.form), m_design(design), m_windows(windows) {
    m_backPanel = makePanel(*this, this, design.backPanel,
                            QRect(QPoint(0, 0), design.form.clientSize), design.backPanelBevel);
    setBackgroundPanel(m_backPanel);
    for (const Side side : kSides)
        buildPost(side);
    m_button = makeButton(*this, m_backPanel, design.button, design.buttonRect,
                          utf8(design.buttonCaption), ButtonKind::Ok);
    setTextColour(*m_button, kBlack);
    describeControl(*m_button, utf8(design.buttonCaption),
                    page() == ElectionPage::Page3 ? "Закрывает результаты"
                                                  : "Переходит к следующей странице результатов");
    // The button is the page's one control that takes the focus; it holds it whenever the page
    // is active, so Enter presses it.
    m_button->setFocus();
}

void ResultsPage::buildPost(Side side) {
    const int s = sideIndex(side);
    const PostInfo& post = postInfo(postAt(page(), side));
    makeLabel(*this, m_backPanel, post.resultsTitleLabel,
              {kResultsNameLeft[s], kTitleTop, m_design.titleWidths[s], kLabelHeight},
              utf8(post.resultsTitleCaption), sansSerif(11, true), kLime);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        Label* name = makeLabel(*this, m_backPanel, slotName(post.resultsNamePrefix, slot).c_str(),
                                QRect(QPoint(kResultsNameLeft[s], rowTop(slot)), kNameSize),
                                "кандидат", sansSerif(11), kLime);
        // A name takes the width up to its count, whatever its length (setNameCaption).
        name->resize(resultsNameWidth(side), name->height());
        m_nameLabels[s][slot - 1] = name;
        m_countLabels[s][slot - 1] =
            makeLabel(*this, m_backPanel, slotName(post.resultsCountPrefix, slot).c_str(),
                      QRect(QPoint(kResultsCountLeft[s], rowTop(slot)), kCountSize), "голосов",
                      sansSerif(11), kLime);
    }
}

// Reads the names, then the counts (or takes those read as the page was opened); a stored count
// that is not a number ends the activation there, and the labels keep what they showed before.
void ResultsPage::FormActivate() {
    PageTallyReads reads;
    if (m_readAhead) {
        m_candidates = m_readAhead->names;
        reads = m_readAhead->reads;
        m_readAhead.reset();
    } else {
        reads = windows().store().readCandidatesAndTallies(page(), m_candidates);
    }
    applyTalliesUntilInvalid(reads, m_tallies);
    showCopy();
    showFilledSlotsOnly();
}

bool ResultsPage::showOnceClosed() {
    PageCandidates names = m_candidates;
    ElectionStore::PollsWithPage read = windows().store().readPollsWithPage(page(), names);
    if (!read.polls.closed)
        return false;
    if (read.tallies)
        m_readAhead = ReadAhead{names, *read.tallies};
    Show();
    m_readAhead.reset();  // an activation that did not run reads anew next time
    return true;
}

void ResultsPage::showCopy() {
    for (const Side side : kSides) {
        const int s = sideIndex(side);
        for (int slot = 1; slot <= kSlotCount; ++slot)
            setNameCaption(*m_nameLabels[s][slot - 1], toQt(m_candidates[s][slot - 1]));
        for (int slot = 1; slot <= kSlotCount; ++slot)
            m_countLabels[s][slot - 1]->setCaption(utf8(IntToStr(m_tallies[s][slot - 1])));
    }
}

// A row shows exactly while its slot holds a candidate: a list stored during the run may fill a
// slot that an earlier activation hid.
void ResultsPage::showFilledSlotsOnly() {
    for (const Side side : kSides) {
        const int s = sideIndex(side);
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            const bool empty = m_candidates[s][slot - 1] == kEmptySlot;
            m_nameLabels[s][slot - 1]->setHidden(empty);
            m_countLabels[s][slot - 1]->setHidden(empty);
        }
    }
}

}  // namespace urna
