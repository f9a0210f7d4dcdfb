// The check-in with a voter roll: only names on it check in, however their letters' case and
// blanks are typed; a look-alike name is another name.
#include <sys/stat.h>

#include <cstdio>

#include "folder_store/paths.h"
#include "voting/voting_fixture.h"

namespace urna {
namespace {

using test::BoxRecorder;

const QString kNotOnRoll = "Имени нет в списке избирателей. Проверьте, как оно написано.";

class RollCheckIn : public test::Voting {
protected:
    void SetUp() override {
        election.putRoll(
            session.dir(),
            VoterRoll{{"Иванов Иван", "5А"}, {"Петрова Анна-Мария", "5А"}, {"Ёлкин Пётр", "6Б"}});
        openVoting();
    }
    int voterCount() { return election.checkedInCount(session.dir()); }
    bool ballotOpen() { return test::shown(postPanel(PostId::Prezident)); }
    // Through the three pages to "Закончить голосование".
    void nextVoter() {
        forward(1);
        forward(2);
        forward(3);
    }
    // The boxes a check-in of the name shows.
    std::vector<QString> boxesOf(const QString& name) {
        openVoting();
        BoxRecorder boxes;
        checkIn(name);
        return boxes.take();
    }
};

TEST_P(RollCheckIn, ANameOnTheRollChecksInOnceHoweverItIsTyped) {
    EXPECT_TRUE(boxesOf("  иванов   ИВАН ").empty());
    EXPECT_TRUE(ballotOpen());
    EXPECT_EQ(voterCount(), 1);
    for (const QString typed : {"Иванов Иван", "ИВАНОВ  ИВАН", "  иванов иван  "}) {
        EXPECT_EQ(boxesOf(typed),
                  std::vector<QString>{"Уважаемый " + typed + ", вы уже проголосовали!"})
            << typed.toStdString();
    }
    EXPECT_EQ(voterCount(), 1);
    if (!onServer()) {  // the marker is the roll's name, whatever was typed
        EXPECT_EQ(test::listFolder(votersFolder(session.dir().exePath())), "Иванов Иван.txt");
    }
}

TEST_P(RollCheckIn, ANameNotOnTheRollIsRefusedWithNoBallotAndNoCheckIn) {
    const QString cases[] = {
        "Сидоров Сидор",
        "Петровa Анна-Мария",                           // a Latin "a"
        QString::fromUtf8("Петрова\u00A0Анна-Мария"),   // a non-breaking space
        QString::fromUtf8("Пет\u00ADрова Анна-Мария"),  // a soft hyphen
        "Елкин Петр",                                   // Е for Ё
        "",
    };
    for (const QString& name : cases) {
        testing::internal::CaptureStderr();
        const std::vector<QString> boxes = boxesOf(name);
        const std::string journal = testing::internal::GetCapturedStderr();
        EXPECT_EQ(boxes, std::vector<QString>{kNotOnRoll}) << name.toStdString();
        EXPECT_FALSE(ballotOpen()) << name.toStdString();
        EXPECT_NE(journal.find("check-in refused: the name is not on the roll"), std::string::npos)
            << journal;
        if (!name.isEmpty()) {
            EXPECT_EQ(journal.find(name.toStdString()), std::string::npos) << journal;
        }
    }
    EXPECT_EQ(voterCount(), 0);
    EXPECT_TRUE(boxesOf("Петрова Анна-Мария").empty()) << "the right name still checks in";
}

// A name that checked in before the roll was stored, and is not on it, hears of the roll.
TEST_P(RollCheckIn, TheRollIsCheckedBeforeWhetherTheNameHasVoted) {
    election.putRoll(session.dir(), std::nullopt);
    EXPECT_TRUE(boxesOf("Сидоров Сидор").empty());
    nextVoter();
    election.putRoll(session.dir(), VoterRoll{{"Иванов Иван", ""}});
    EXPECT_EQ(boxesOf("Сидоров Сидор"), std::vector<QString>{kNotOnRoll});
}

// Closed polls refuse every name the same way, on the roll or not.
TEST_P(RollCheckIn, ClosedPollsComeBeforeTheRoll) {
    election.setPolls(session.dir(), true);
    for (const QString name : {"Сидоров Сидор", "Иванов Иван"})
        EXPECT_EQ(boxesOf(name), std::vector<QString>{"Голосование окончено."})
            << name.toStdString();
    EXPECT_EQ(voterCount(), 0);
}

// The roll counts from the next name on a running kiosk, and without it any name checks in.
TEST_P(RollCheckIn, ARollStoredOrTakenOffCountsFromTheNextName) {
    EXPECT_EQ(boxesOf("Новенький Ученик"), std::vector<QString>{kNotOnRoll});
    election.putRoll(session.dir(), std::nullopt);
    EXPECT_TRUE(boxesOf("Новенький Ученик").empty());
    EXPECT_TRUE(ballotOpen());
    nextVoter();
    election.putRoll(session.dir(), VoterRoll{{"Новенький  Ученик", ""}});
    EXPECT_EQ(boxesOf("Другой Ученик"), std::vector<QString>{kNotOnRoll});
    EXPECT_EQ(boxesOf("новенький ученик"),
              std::vector<QString>{"Уважаемый новенький ученик, вы уже проголосовали!"});
}

// The kiosk folder's own case: its roll file.
class RollCheckInOnTheFolder : public RollCheckIn {};

// A roll that cannot be read lets no name in: the check-in stops with the error, as at a marker.
TEST_P(RollCheckInOnTheFolder, AnUnreadableRollLetsNoNameIn) {
    const std::string roll = voterRollPath(session.dir().exePath());
    ASSERT_EQ(std::remove(roll.c_str()), 0);
    ASSERT_EQ(mkdir(roll.c_str(), 0755), 0);
    BoxRecorder boxes;
    checkIn("Иванов Иван");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, BoxKind::Error);
    EXPECT_EQ(boxes.boxes()[0].text,
              QString::fromStdString("Cannot open file \"" + roll + "\". Is a directory."));
    EXPECT_FALSE(ballotOpen());
    EXPECT_EQ(voterCount(), 0);
}

URNA_ON_BOTH_STORES(RollCheckIn);
URNA_ON_THE_FOLDER(RollCheckInOnTheFolder);

}  // namespace
}  // namespace urna
