// A ballot page: the two post panels of its page, each with the post's candidates as a radio group
// and a vote button, and the page's forward button. The page holds its ballot copy: names read at
// creation and taken again whenever a setup page stores new lists, tallies read at creation, then
// those the store answers a vote with, and zeroed for a post whose new list a setup page has
// stored. The store counts the votes and keeps the counts at once and at every close. A tally file
// that could not be read at creation leaves the tallies not loaded: they are read again before
// the store is asked to count or store anything, so counts that were never loaded are never
// stored over the file. Lists whose last read failed are not loaded either: the page takes
// no vote until a read of them succeeds, so no vote goes to a slot whose name the page did not
// show.
#pragma once

#include <QRect>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "election/catalogue.h"
#include "election/election_store.h"
#include "ui/form.h"

class QPushButton;
class QRadioButton;

namespace urna {

class WindowRegistry;

// The box of a vote refused because a new election began since the voter checked in.
inline constexpr const char* kNewElectionText =
    "Начаты новые выборы. Голос не учтён: отметьтесь ещё раз.";

struct BallotPageDesign {
    ElectionPage page;
    FormDesign form;
    const char* backPanel;
    std::array<QRect, 2> postPanels;  // left, right; in the window's client area
    int firstRadioTop;                // radio button n stands at this + 16 * (n - 1)
    const char* forwardButton;
    const char* forwardCaption;
    const char* forwardDescription;  // for assistive technology
    QRect forwardRect;
    bool ballotShownAtCreation;  // post panels and forward button
};

// The designs of ballot pages 1 to 3.
const BallotPageDesign& ballotPageDesign(ElectionPage page);
// The width a candidate's name has on its ballot: its radio button spans the post panel, and the
// caption is what the indicator leaves of it.
int ballotNameWidth(PostId post);

class BallotPage : public Form {
    Q_OBJECT

public:
    BallotPage(const BallotPageDesign& design, WindowRegistry& windows);

    ElectionPage page() const { return m_design.page; }
    QWidget* postPanel(Side side) const { return m_posts[sideIndex(side)].panel; }
    QPushButton* forwardButton() const { return m_forwardButton; }
    const PageCandidates& candidates() const { return m_candidates; }
    const PageTallies& tallies() const { return m_tallies; }

    // A check-in made on the lists of checkedInOn opens both posts for one vote each; a vote on a
    // post, or the next-voter reset, closes it again.
    void openPosts(int64_t checkedInOn);
    void closePosts();
    // Closes the voter's posts and hides them, their choices cleared: a vote refused because a
    // new election began closes the ballot on every page.
    virtual void closeVoterBallot();
    // Clears every choice of both posts: no voter finds another's choice made.
    void clearChoices();
    // Reads the lists again when their last read failed; raises while it still fails.
    void ensureListsLoaded();
    bool postOpen(Side side) const { return m_postOpen[sideIndex(side)]; }
    // Shows the panels of the posts still open and the forward button.
    void revealOpenPosts();
    // Paints the page and its ballot, hidden as they are, where nobody sees it, so that a voter's
    // check-in does not wait for their first painting.
    void paintAhead();

    // Reads the tallies when creation could not (raises the read's error while it still cannot):
    // the store keeps no counts of the page before they are loaded, new lists' included.
    void ensureTalliesLoaded();
    // Takes the lists a setup page has stored (nullptr: the post was not stored) with their posts'
    // counts at 0, and the names as creation would have read them: captions, and the empty slots'
    // buttons hidden. A retitled post's selection is cleared, so it cannot stand for another
    // candidate.
    // The names come with the store (names, at the lists' version), or are read from it.
    void takeStoredLists(const std::array<const CandidateList*, 2>& lists,
                         const std::optional<std::pair<int64_t, PageCandidates>>& names = {});
    // A check-in saw the lists at listsVersion: a page that shows other lists shows these, from
    // the lists the check-in read with it (nullptr: none) or else read anew, before the voter's
    // ballot opens.
    void takeListsOf(int64_t listsVersion, const StoredLists* lists = nullptr);
    int64_t listsVersion() const { return m_listsVersion; }

protected:
    // The other windows, and the store.
    WindowRegistry& windows() const { return m_windows; }
    // Builds the post panels and the forward button; each window calls it once from its
    // constructor, after the controls that come before them in the creation order.
    void buildBallot();
    QWidget* backPanel() const { return m_backPanel; }

    void FormCreate() override;
    void FormClose() override;
    virtual void forwardClicked() = 0;

private:
    struct PostControls {
        QWidget* panel = nullptr;
        std::array<QRadioButton*, kSlotCount> radios{};
    };

    void buildPost(Side side);
    void labelPost(Side side);
    // Reads the page's lists from the store and labels both posts. The retitled posts, and those
    // whose names the read changed, lose their selection; returns the latter.
    std::array<bool, 2> reloadLists(std::array<bool, 2> retitledPosts);
    // The same once the lists are in the ballot copy, shown: the names the posts showed before.
    std::array<bool, 2> showLists(const PageCandidates& shown, std::array<bool, 2> retitledPosts);
    void castVote(Side side);
    // Reads the tally file into the ballot copy; a stored text that is not a number counts from 0
    // and is reported once the whole page is loaded.
    void loadTallies();

    BallotPageDesign m_design;
    WindowRegistry& m_windows;
    QWidget* m_backPanel = nullptr;
    std::array<PostControls, 2> m_posts;
    QPushButton* m_forwardButton = nullptr;
    PageCandidates m_candidates;
    PageTallies m_tallies{};
    int64_t m_listsVersion = 0;
    bool m_listsLoaded = false;
    bool m_talliesLoaded = false;
    std::array<bool, 2> m_postOpen{};
    int64_t m_voterElection = 0;  // of the lists' version the voter checked in on
};

}  // namespace urna
