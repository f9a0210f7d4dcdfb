#include "voting/ballot_page.h"

#include <optional>

#include "base/error.h"
#include "election/election_state.h"
#include "election/election_store.h"
#include "ui/controls.h"
#include "ui/look.h"
#include "ui/paint_ahead.h"
#include "ui/text.h"
#include "ui/window_registry.h"

namespace urna {
namespace {

constexpr int kRadioHeight = 17;
constexpr int kRadioPitch = 16;
constexpr QRect kVoteButtonRect{0, 192, 115, 25};

}  // namespace

BallotPage::BallotPage(const BallotPageDesign& design, WindowRegistry& windows)
    : Form(design.form), m_design(design), m_windows(windows) {
    m_backPanel =
        makePanel(*this, this, design.backPanel, QRect(QPoint(0, 0), design.form.clientSize));
    setBackgroundPanel(m_backPanel);
}

void BallotPage::buildBallot() {
    for (const Side side : kSides)
        buildPost(side);
    m_forwardButton = makeButton(*this, m_backPanel, m_design.forwardButton, m_design.forwardRect,
                                 utf8(m_design.forwardCaption), ButtonKind::All);
    onClick(*m_forwardButton, [this] { forwardClicked(); });
    describeControl(*m_forwardButton, utf8(m_design.forwardCaption),
                    utf8(m_design.forwardDescription));
    if (!m_design.ballotShownAtCreation) {
        for (const PostControls& post : m_posts)
            post.panel->hide();
        m_forwardButton->hide();
    }
}

void BallotPage::buildPost(Side side) {
    const PostInfo& post = postInfo(postAt(m_design.page, side));
    PostControls& controls = m_posts[sideIndex(side)];
    const auto title = [&post](const char* before) { return utf8(before + postTitle(post.id)); };
    controls.panel =
        makePanel(*this, m_backPanel, post.ballotPanel, m_design.postPanels[sideIndex(side)]);
    makeLabel(*this, controls.panel, post.ballotLabel, {0, 0, 0, 0}, utf8(post.ballotLabelCaption),
              sansSerif(11, true), kLime);
    // A candidate's radio button spans the panel, so that the caption has all the width there is.
    const int radioWidth = m_design.postPanels[sideIndex(side)].width();
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const QRect place(0, m_design.firstRadioTop + kRadioPitch * (slot - 1), radioWidth,
                          kRadioHeight);
        controls.radios[slot - 1] =
            makeRadio(*this, controls.panel, utf8(slotName(post.ballotRadioPrefix, slot)), place);
        controls.radios[slot - 1]->setAccessibleDescription(title("Кандидат на пост: "));
    }
    QPushButton* vote = makeButton(*this, controls.panel, post.ballotVoteButton, kVoteButtonRect,
                                   "Проголосовать", ButtonKind::Ok);
    describeControl(*vote, title("Проголосовать: "),
                    title("Отдаёт голос за выбранного кандидата на пост: "));
    onClick(*vote, [this, side] { castVote(side); });
}

void BallotPage::openPosts(int64_t checkedInOn) {
    m_postOpen.fill(true);
    m_voterElection = ElectionStore::electionOf(checkedInOn);
}

void BallotPage::closePosts() {
    m_postOpen.fill(false);
}

void BallotPage::closeVoterBallot() {
    closePosts();
    clearChoices();
    for (PostControls& post : m_posts)
        post.panel->hide();
}

void BallotPage::clearChoices() {
    for (PostControls& post : m_posts) {
        for (QRadioButton* radio : post.radios)
            clearSelection(*radio);
    }
}

void BallotPage::ensureListsLoaded() {
    if (!m_listsLoaded)
        reloadLists({false, false});
}

void BallotPage::revealOpenPosts() {
    for (const Side side : kSides) {
        if (postOpen(side))
            postPanel(side)->show();
    }
    m_forwardButton->show();
}

void BallotPage::paintAhead() {
    urna::paintAhead(*this);
    for (const PostControls& post : m_posts)
        urna::paintAhead(*post.panel);
    urna::paintAhead(*m_forwardButton);
}

// The counts go first: they are stored already, whether or not the names can be read back. The
// names are read back from the store (or came back with the store), so the ballot shows them
// exactly as a restart would (the folder's files trim blanks, for one).
void BallotPage::takeStoredLists(const std::array<const CandidateList*, 2>& lists,
                                 const std::optional<std::pair<int64_t, PageCandidates>>& names) {
    for (const Side side : kSides) {
        if (lists[sideIndex(side)] != nullptr)
            m_tallies[sideIndex(side)].fill(0);
    }
    const std::array<bool, 2> retitled{lists[0] != nullptr, lists[1] != nullptr};
    if (!names) {
        reloadLists(retitled);
        return;
    }
    const PageCandidates shown = m_candidates;
    m_candidates = names->second;
    m_listsVersion = names->first;
    showLists(shown, retitled);
}

void BallotPage::takeListsOf(int64_t listsVersion, const StoredLists* lists) {
    if (m_listsLoaded && listsVersion == m_listsVersion)
        return;
    if (!lists) {
        reloadLists({true, true});
        return;
    }
    // As readCandidates takes them: a slot without a stored name keeps the one it has.
    const PageCandidates shown = m_candidates;
    for (const Side side : kSides) {
        const auto& stored = (*lists)[static_cast<size_t>(postAt(page(), side))];
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            if (stored[slot - 1])
                m_candidates[sideIndex(side)][slot - 1] = *stored[slot - 1];
        }
    }
    m_listsVersion = listsVersion;
    showLists(shown, {true, true});
}

std::array<bool, 2> BallotPage::reloadLists(std::array<bool, 2> retitledPosts) {
    const PageCandidates shown = m_candidates;
    m_listsLoaded = false;
    m_listsVersion = windows().store().readCandidates(page(), m_candidates);
    return showLists(shown, retitledPosts);
}

std::array<bool, 2> BallotPage::showLists(const PageCandidates& shown,
                                          std::array<bool, 2> retitledPosts) {
    m_listsLoaded = true;
    std::array<bool, 2> changed{};
    for (const Side side : kSides) {
        const int s = sideIndex(side);
        changed[s] = m_candidates[s] != shown[s];
        if (retitledPosts[s] || changed[s]) {
            for (QRadioButton* radio : m_posts[s].radios)
                clearSelection(*radio);
        }
        labelPost(side);
    }
    return changed;
}

void BallotPage::labelPost(Side side) {
    const int s = sideIndex(side);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        QRadioButton* radio = m_posts[s].radios[slot - 1];
        setNameCaption(*radio, toQt(m_candidates[s][slot - 1]));
        radio->setHidden(m_candidates[s][slot - 1] == kEmptySlot);
    }
}

// Loads the ballot copy. The buttons are labelled before the tallies are read, so that a tally
// file that cannot be read yet leaves a page that can take votes once it can.
void BallotPage::FormCreate() {
    reloadLists({false, false});
    loadTallies();
}

void BallotPage::loadTallies() {
    const PageTallyReads reads = windows().store().readTallies(page());
    std::optional<std::string> firstInvalid;
    for (const Side side : kSides) {
        const int s = sideIndex(side);
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            const TallyRead& read = reads[s][slot - 1];
            m_tallies[s][slot - 1] = read.value;
            if (read.kind == TallyRead::Kind::Invalid && !firstInvalid)
                firstInvalid = read.text;
        }
    }
    m_talliesLoaded = true;
    if (firstInvalid)
        throw invalidIntegerError(*firstInvalid);
}

// Until the tallies are loaded nothing of them may be stored: the file may hold votes.
void BallotPage::ensureTalliesLoaded() {
    if (!m_talliesLoaded)
        loadTallies();
}

void BallotPage::FormClose() {
    ensureTalliesLoaded();
    windows().store().closeBallotPage(page());
}

// One press casts at most one vote (the group allows one selection), which the store counts at
// once, so that a counted vote survives a crash; a refused vote counts nothing. The press closes
// the post until the next check-in, whether or not a candidate was selected. Lists that could not
// be read are read first: while they cannot, the post stays open and counts nothing, and a list
// that turns out other than the one shown is shown before anyone votes on it.
void BallotPage::castVote(Side side) {
    if (!m_listsLoaded && reloadLists({false, false})[sideIndex(side)])
        throw Error(kListReadAgainText);
    PostControls& post = m_posts[sideIndex(side)];
    int votedSlot = 0;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (post.radios[slot - 1]->isChecked())
            votedSlot = slot;
    }
    if (votedSlot > 0) {
        ensureTalliesLoaded();
        ElectionStore::Vote vote;
        try {
            vote = windows().store().castVote(postAt(page(), side), votedSlot, m_listsVersion);
        } catch (const ListsChangedError&) {
            reloadLists({true, true});  // the voter votes again, on the lists that are counted
            if (ElectionStore::electionOf(m_listsVersion) != m_voterElection) {
                // Not just the lists: the voter's check-in belongs to an election that has
                // ended, and counts for none since. The voter checks in again.
                for (const ElectionPage each : kPages)
                    windows().ballotPage(each).closeVoterBallot();
                throw Error(kNewElectionText);
            }
            throw;
        }
        m_tallies[sideIndex(side)] = vote.counts;
    }
    m_postOpen[sideIndex(side)] = false;
    for (QRadioButton* radio : post.radios)
        clearSelection(*radio);
    post.panel->hide();
}

}  // namespace urna
