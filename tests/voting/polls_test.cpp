// The check-in once the polls are closed: no name checks in, and a ballot opened before the close
// is still finished. urna-operator closes the polls while the kiosk runs, so the kiosk reads them
// anew at each check-in.
#include "voting/voting_fixture.h"

namespace urna {
namespace {

using test::BoxRecorder;

class ClosedPolls : public test::Voting {
protected:
    void SetUp() override {
        putLists(1, test::listOf({"Антонов", "Борисова"}), test::listOf({"Дёмин"}));
        openVoting();
    }
    void setPolls(bool closed) { election.setPolls(session.dir(), closed); }
    int voterCount() { return election.checkedInCount(session.dir()); }
};

TEST_P(ClosedPolls, NoNameChecksInAndNoBallotOpens) {
    setPolls(true);
    BoxRecorder boxes;
    for (const char* name : {"Иванов Иван", "Петрова Анна"}) {
        checkIn(name);
        ASSERT_EQ(boxes.boxes().size(), 1u) << name;
        EXPECT_EQ(boxes.boxes()[0].kind, BoxKind::Plain);
        EXPECT_EQ(boxes.take(), std::vector<QString>{"Голосование окончено."});
        EXPECT_FALSE(test::shown(postPanel(PostId::Prezident))) << name;
        EXPECT_FALSE(test::shown(control(1, "VFNextBtn1"))) << name;
    }
    EXPECT_EQ(voterCount(), 0);

    // Opened again, the polls take the same names.
    setPolls(false);
    checkIn("Иванов Иван");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(test::shown(postPanel(PostId::Prezident)));
    EXPECT_EQ(voterCount(), 1);
}

TEST_P(ClosedPolls, ABallotOpenedBeforeTheCloseIsFinished) {
    checkIn("Иванов Иван");
    setPolls(true);
    BoxRecorder boxes;
    vote(PostId::Prezident, 2);
    vote(PostId::MinObr, 1);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(storedCounts(1), test::pageCounts({0, 1}, {1}));

    checkIn("Петрова Анна");
    EXPECT_EQ(boxes.take(), std::vector<QString>{"Голосование окончено."});
    EXPECT_EQ(voterCount(), 1);
    EXPECT_EQ(storedCounts(1), test::pageCounts({0, 1}, {1}));
}

URNA_ON_BOTH_STORES(ClosedPolls);

}  // namespace
}  // namespace urna
