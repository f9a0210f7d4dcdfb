#include "voting/ballot_page.h"

#include <limits>
#include <optional>

#include "election/error.h"
#include "election/page_files.h"
#include "shell/kiosk.h"
#include "ui/controls.h"
#include "ui/look.h"
#include "ui/text.h"

namespace urna {
namespace {

constexpr QSize kRadioSize{113, 17};
constexpr int kRadioPitch = 16;
constexpr QRect kVoteButtonRect{0, 192, 115, 25};

}  // namespace

BallotPage::BallotPage(const BallotPageDesign& design) : Form(design.form), m_design(design) {
    m_backPanel =
        makePanel(*this, this, design.backPanel, QRect(QPoint(0, 0), design.form.clientSize));
}

void BallotPage::buildBallot() {
    for (const Side side : kSides)
        buildPost(side);
    m_forwardButton = makeButton(*this, m_backPanel, m_design.forwardButton, m_design.forwardRect,
                                 utf8(m_design.forwardCaption), ButtonKind::All);
    onClick(*m_forwardButton, [this] { forwardClicked(); });
    if (!m_design.ballotShownAtCreation) {
        for (const PostControls& post : m_posts)
            post.panel->hide();
        m_forwardButton->hide();
    }
}

void BallotPage::buildPost(Side side) {
    const PostInfo& post = postInfo(postAt(m_design.page, side));
    PostControls& controls = m_posts[sideIndex(side)];
    controls.panel =
        makePanel(*this, m_backPanel, post.ballotPanel, m_design.postPanels[sideIndex(side)]);
    makeLabel(*this, controls.panel, post.ballotLabel, {0, 0, 0, 0}, utf8(post.ballotLabelCaption),
              sansSerif(11, true), kLime);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const QRect place(QPoint(0, m_design.firstRadioTop + kRadioPitch * (slot - 1)), kRadioSize);
        controls.radios[slot - 1] =
            makeRadio(*this, controls.panel, utf8(slotName(post.ballotRadioPrefix, slot)), place);
    }
    QPushButton* vote = makeButton(*this, controls.panel, post.ballotVoteButton, kVoteButtonRect,
                                   "Проголосовать", ButtonKind::Ok);
    onClick(*vote, [this, side] { castVote(side); });
}

void BallotPage::resetTallies(Side side) {
    m_tallies[sideIndex(side)].fill(0);
}

void BallotPage::revealBallot() {
    for (const PostControls& post : m_posts)
        post.panel->show();
    m_forwardButton->show();
}

// Loads the ballot copy. A tally that is stored but is not a number is reported once, after the
// whole page has been loaded, and counts from 0; the other slots keep their stored counts.
void BallotPage::FormCreate() {
    readPageCandidates(kiosk().exePath(), page(), m_candidates);
    const PageTallyReads reads = readPageTallies(kiosk().exePath(), page());
    std::optional<std::string> firstInvalid;
    for (const Side side : kSides) {
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            const TallyRead& read = reads[sideIndex(side)][slot - 1];
            m_tallies[sideIndex(side)][slot - 1] = read.value;
            if (read.kind == TallyRead::Kind::Invalid && !firstInvalid)
                firstInvalid = read.text;
        }
    }
    for (const Side side : kSides) {
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            m_posts[sideIndex(side)].radios[slot - 1]->setText(
                toQt(m_candidates[sideIndex(side)][slot - 1]));
        }
    }
    for (const Side side : kSides) {
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            if (m_candidates[sideIndex(side)][slot - 1] == kEmptySlot)
                m_posts[sideIndex(side)].radios[slot - 1]->hide();
        }
    }
    if (firstInvalid)
        throw invalidIntegerError(*firstInvalid);
}

void BallotPage::FormClose() {
    writePageTallies(kiosk().exePath(), page(), m_tallies);
}

// One press counts at most one vote (the group allows one selection) and stores the page's
// tallies at once, so that a counted vote survives a crash; a failed store counts nothing.
void BallotPage::castVote(Side side) {
    PostControls& post = m_posts[sideIndex(side)];
    PageTallies counted = m_tallies;
    bool voted = false;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (!post.radios[slot - 1]->isChecked())
            continue;
        int32_t& count = counted[sideIndex(side)][slot - 1];
        if (count == std::numeric_limits<int32_t>::max())
            throw integerOverflowError();
        ++count;
        voted = true;
    }
    if (voted) {
        writePageTallies(kiosk().exePath(), page(), counted);
        m_tallies = counted;
    }
    for (QRadioButton* radio : post.radios)
        clearSelection(*radio);
    post.panel->hide();
}

}  // namespace urna
