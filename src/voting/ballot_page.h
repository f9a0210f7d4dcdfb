// A ballot page: the two post panels of its page, each with the post's candidates as a radio group
// and a vote button, and the page's forward button. The page holds its ballot copy: names read
// once at creation, tallies read at creation, raised by votes and stored at once and at every
// close.
#pragma once

#include <QRect>
#include <array>

#include "election/catalogue.h"
#include "ui/form.h"

class QPushButton;
class QRadioButton;

namespace urna {

struct BallotPageDesign {
    ElectionPage page;
    FormDesign form;
    const char* backPanel;
    std::array<QRect, 2> postPanels;  // left, right; in the window's client area
    int firstRadioTop;                // radio button n stands at this + 16 * (n - 1)
    const char* forwardButton;
    const char* forwardCaption;
    QRect forwardRect;
    bool ballotShownAtCreation;  // post panels and forward button
};

class BallotPage : public Form {
    Q_OBJECT

public:
    explicit BallotPage(const BallotPageDesign& design);

    ElectionPage page() const { return m_design.page; }
    QWidget* postPanel(Side side) const { return m_posts[sideIndex(side)].panel; }
    QPushButton* forwardButton() const { return m_forwardButton; }
    const PageCandidates& candidates() const { return m_candidates; }
    const PageTallies& tallies() const { return m_tallies; }

    // The tally reset of a post: its ten counters become 0, in memory only.
    void resetTallies(Side side);
    // Shows the post panels and the forward button, as a new voter finds them.
    void revealBallot();

protected:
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
    void castVote(Side side);

    BallotPageDesign m_design;
    QWidget* m_backPanel = nullptr;
    std::array<PostControls, 2> m_posts;
    QPushButton* m_forwardButton = nullptr;
    PageCandidates m_candidates;
    PageTallies m_tallies{};
};

}  // namespace urna
