// One check-in, one vote per post: a voter who walks back through the windows, or the next person
// at the kiosk after a voter left by a close box, finds no post open a second time.
#include "voting/voting_fixture.h"

namespace urna {
namespace {

constexpr PostId kAllPosts[] = {PostId::Prezident, PostId::MinObr, PostId::Mculture,
                                PostId::Fculture,  PostId::Obp,    PostId::Kraeved};

class OneVotePerCheckIn : public test::Voting {
protected:
    bool panelShown(PostId post) { return test::shown(postPanel(post)); }
    bool forwardShown(int n) { return test::shown(control(n, "VFNextBtn" + QString::number(n))); }
    // Back to the main window, its voting image, and the forward buttons to page 3.
    void walkBackToPage3() {
        openVoting();
        forward(1);
        forward(2);
    }
    std::vector<PostId> shownPosts() {
        std::vector<PostId> shown;
        for (const PostId post : kAllPosts) {
            if (panelShown(post))
                shown.push_back(post);
        }
        return shown;
    }
};

TEST_P(OneVotePerCheckIn, WalkingBackOpensNoPostAgain) {
    openVoting();
    checkIn("Иванов Иван");
    vote(PostId::Prezident, 1);
    vote(PostId::MinObr, 1);
    forward(1);
    vote(PostId::Mculture, 1);
    vote(PostId::Fculture, 0);  // passed over: the post is closed all the same
    forward(2);
    vote(PostId::Obp, 1);
    ASSERT_TRUE(panelShown(PostId::Kraeved));

    walkBackToPage3();
    EXPECT_EQ(shownPosts(), std::vector<PostId>{PostId::Kraeved}) << "only the post not voted on";
    EXPECT_TRUE(forwardShown(3)) << "the walk can always end in the next-voter reset";
    vote(PostId::Kraeved, 2);

    walkBackToPage3();
    EXPECT_TRUE(shownPosts().empty());
    EXPECT_EQ(storedCounts(3),
              test::pageCounts({1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The voter leaves with page 3's close box: the next person's walk opens nothing that was voted.
TEST_P(OneVotePerCheckIn, TheNextPersonFindsNoBallotWithoutCheckingIn) {
    openVoting();
    checkIn("Иванов Иван");
    for (const PostId post : {PostId::Prezident, PostId::MinObr})
        vote(post, 1);
    forward(1);
    for (const PostId post : {PostId::Mculture, PostId::Fculture})
        vote(post, 1);
    forward(2);
    for (const PostId post : {PostId::Obp, PostId::Kraeved})
        vote(post, 1);
    test::closeBox(page(3));

    walkBackToPage3();
    EXPECT_TRUE(shownPosts().empty());
    forward(3);
    EXPECT_FALSE(forwardShown(1)) << "the next-voter reset closed the walk";

    // A new check-in opens the six posts again, once.
    checkIn("Петров Пётр");
    forward(1);
    forward(2);
    EXPECT_EQ(shownPosts(), std::vector<PostId>(std::begin(kAllPosts), std::end(kAllPosts)));
}

URNA_ON_BOTH_STORES(OneVotePerCheckIn);

}  // namespace
}  // namespace urna
