#include "results/results_page.h"

#include <QPushButton>

#include "election/conversions.h"
#include "election/election_store.h"
#include "shell/kiosk.h"
#include "ui/look.h"
#include "ui/text.h"

namespace urna {
namespace {

// Left edges of a post's title and name labels, and of its count labels.
constexpr std::array<int, 2> kNameLeft{16, 304};
constexpr std::array<int, 2> kCountLeft{192, 472};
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

ResultsPage::ResultsPage(const ResultsPageDesign& design) : Form(design.form), m_design(design) {
    m_backPanel = makePanel(*this, this, design.backPanel,
                            QRect(QPoint(0, 0), design.form.clientSize), design.backPanelBevel);
    setBackgroundPanel(m_backPanel);
    for (const Side side : kSides)
        buildPost(side);
    m_button = makeButton(*this, m_backPanel, design.button, design.buttonRect,
                          utf8(design.buttonCaption), ButtonKind::Ok);
    setTextColour(*m_button, kBlack);
    // The button is the page's one control that takes the focus; it holds it whenever the page
    // is active, so Enter presses it.
    m_button->setFocus();
}

void ResultsPage::buildPost(Side side) {
    const int s = sideIndex(side);
    const PostInfo& post = postInfo(postAt(page(), side));
    makeLabel(*this, m_backPanel, post.resultsTitleLabel,
              {kNameLeft[s], kTitleTop, m_design.titleWidths[s], kLabelHeight},
              utf8(post.resultsTitleCaption), sansSerif(11, true), kLime);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        m_nameLabels[s][slot - 1] = makeLabel(
            *this, m_backPanel, slotName(post.resultsNamePrefix, slot).c_str(),
            QRect(QPoint(kNameLeft[s], rowTop(slot)), kNameSize), "кандидат", sansSerif(11), kLime);
        m_countLabels[s][slot - 1] =
            makeLabel(*this, m_backPanel, slotName(post.resultsCountPrefix, slot).c_str(),
                      QRect(QPoint(kCountLeft[s], rowTop(slot)), kCountSize), "голосов",
                      sansSerif(11), kLime);
    }
}

// Reads the names, then the counts; a stored count that is not a number ends the activation
// there, and the labels keep what they showed before.
void ResultsPage::FormActivate() {
    kiosk().store().readCandidates(page(), m_candidates);
    applyTalliesUntilInvalid(kiosk().store().readTallies(page()), m_tallies);
    showCopy();
    showFilledSlotsOnly();
}

void ResultsPage::showCopy() {
    for (const Side side : kSides) {
        const int s = sideIndex(side);
        for (int slot = 1; slot <= kSlotCount; ++slot)
            m_nameLabels[s][slot - 1]->setCaption(toQt(m_candidates[s][slot - 1]));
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
