// A ballot left open: three minutes without a key press or a click in any window end the voter's
// turn as "Закончить голосование" ends it, counting nothing the voter did not cast.
#include <sys/stat.h>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <memory>

#include "shell/startup.h"
#include "support/manual_clock.h"
#include "voting/voting_fixture.h"

namespace urna {
namespace {

using namespace std::chrono_literals;
using test::BoxRecorder;

constexpr TallyList kZero{};
constexpr PostId kAllPosts[] = {PostId::Prezident, PostId::MinObr, PostId::Mculture,
                                PostId::Fculture,  PostId::Obp,    PostId::Kraeved};

class BallotLeftOpen : public test::Voting {
protected:
    void SetUp() override { openVoting(); }
    bool anyPanelShown() {
        for (const PostId post : kAllPosts) {
            if (test::shown(postPanel(post)))
                return true;
        }
        return false;
    }

    test::ManualClock clock;
    std::unique_ptr<IdleWatch> watch = watchForABallotLeftOpen(session.kiosk(), clock);
};

TEST_P(BallotLeftOpen, ThreeMinutesWithoutInputEndTheTurnAndCountNothingMore) {
    BoxRecorder boxes;
    checkIn("Иванов Иван");
    vote(PostId::Prezident, 2);
    select(PostId::MinObr, 1);  // chosen, not cast
    clock.advance(2min + 59s);
    test::pressEnter(nameField());  // a key press: the voter is still there
    clock.advance(2min + 59s);
    select(PostId::MinObr, 1);  // and a click
    clock.advance(2min + 59s);
    ASSERT_EQ(nameField()->text(), "Иванов Иван") << "the turn ended while the voter was there";
    ASSERT_TRUE(test::shown(postPanel(PostId::MinObr)));

    clock.advance(1s);
    EXPECT_EQ(nameField()->text(), "");
    EXPECT_FALSE(anyPanelShown());
    EXPECT_FALSE(test::shown(control(1, "VFNextBtn1")));
    EXPECT_FALSE(radio(PostId::MinObr, 1)->isChecked());
    EXPECT_TRUE(session.window("Index")->isVisible());
    EXPECT_EQ(Form::activeForm(), page(1));
    EXPECT_EQ(storedCounts(1), test::pageCounts({0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, kZero));
    EXPECT_EQ(storedCounts(3), test::pageCounts(kZero, kZero));

    // The next person finds no ballot, and the name left behind has voted.
    EXPECT_TRUE(boxes.boxes().empty());
    checkIn("Иванов Иван");
    EXPECT_EQ(boxes.take(), std::vector<QString>{"Уважаемый Иванов Иван, вы уже проголосовали!"});
}

TEST_P(BallotLeftOpen, WithoutAVoterCheckedInNothingIsReset) {
    test::typeInto(nameField(), "Петров");  // typed, never checked in
    clock.advance(10min);
    EXPECT_EQ(nameField()->text(), "Петров");
    checkIn("Петров Пётр");
    forward(1);
    forward(2);
    forward(3);  // the turn ended by its own button
    test::typeInto(nameField(), "Сидоров");
    clock.advance(10min);
    EXPECT_EQ(nameField()->text(), "Сидоров");
}

// A read-only tally file is the kiosk folder's own way for a store to fail.
class BallotLeftOpenOnAFolderThatFails : public BallotLeftOpen {};

TEST_P(BallotLeftOpenOnAFolderThatFails, AStoreThatFailsInTheResetShowsItsBox) {
    checkIn("Иванов Иван");
    forward(1);
    forward(2);
    const std::string tally = session.dir().path("urnacount3.ini");
    test::writeFileBytes(tally, "");
    chmod(tally.c_str(), 0444);
    BoxRecorder boxes;
    clock.advance(3min);
    EXPECT_EQ(boxes.take(),
              std::vector<QString>{"Unable to write to " + QString::fromStdString(tally) + "."});
    EXPECT_TRUE(page(3)->isVisible());
    EXPECT_FALSE(anyPanelShown());
    EXPECT_EQ(nameField()->text(), "");
}

// The voter's turn waits while a box waits for its OK: the handler that showed it is not over.
TEST_P(BallotLeftOpenOnAFolderThatFails, ABoxWaitingForItsOkKeepsTheTurnOpen) {
    checkIn("Иванов Иван");
    const std::string tally = session.dir().path("urnacount1.ini");
    test::writeFileBytes(tally, "");
    chmod(tally.c_str(), 0444);
    QString nameWhileTheBoxWaited;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        clock.advance(4min);
        nameWhileTheBoxWaited = nameField()->text();
        test::click(box->button(QMessageBox::Ok));
    });
    answer.start(10);
    vote(PostId::Prezident, 1);  // refused: its box comes up
    answer.stop();
    EXPECT_EQ(nameWhileTheBoxWaited, "Иванов Иван");

    clock.advance(2min + 59s);
    EXPECT_EQ(nameField()->text(), "Иванов Иван") << "the OK was the voter's last click";
    clock.advance(1s);
    EXPECT_EQ(nameField()->text(), "");
}

URNA_ON_BOTH_STORES(BallotLeftOpen);
URNA_ON_THE_FOLDER(BallotLeftOpenOnAFolderThatFails);

}  // namespace
}  // namespace urna
