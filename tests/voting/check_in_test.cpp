// The voter check-in on ballot page 1: a name is recorded at once, a name that has voted is
// refused.
#include <sys/stat.h>

#include "folder_store/paths.h"
#include "voting/voting_fixture.h"

namespace urna {
namespace {

using test::BoxRecorder;

class CheckIn : public test::Voting {
protected:
    void SetUp() override { openVoting(); }
    std::string marker(const std::string& utf8Name) {
        return test::readFileBytes(votersFolder(session.dir().exePath()) + utf8Name + ".txt");
    }
    std::string voters() { return test::listFolder(votersFolder(session.dir().exePath())); }
    // Through the three pages to "Закончить голосование".
    void nextVoter() {
        forward(1);
        forward(2);
        forward(3);
    }
    int voterCount() { return election.checkedInCount(session.dir()); }
    bool ballotOpen() {
        return test::shown(postPanel(PostId::Prezident)) &&
               test::shown(postPanel(PostId::MinObr)) && test::shown(postPanel(PostId::Mculture)) &&
               test::shown(postPanel(PostId::Fculture)) && test::shown(control(1, "VFNextBtn1"));
    }
};

// The kiosk folder's own cases: a marker file per name, named by the name as typed.
class CheckInOnTheFolder : public CheckIn {};

TEST_P(CheckIn, TheBallotIsClosedUntilAVoterChecksIn) {
    EXPECT_EQ(nameField()->text(), "Фамилия и Имя");
    EXPECT_FALSE(test::shown(postPanel(PostId::Prezident)));
    EXPECT_FALSE(test::shown(postPanel(PostId::MinObr)));
    EXPECT_FALSE(test::shown(control(1, "VFNextBtn1")));
    EXPECT_FALSE(test::shown(control(1, "VFMemo")));
}

TEST_P(CheckIn, ANewNameIsRecordedAtOnceAndOpensTheBallot) {
    checkIn("Иванов Иван");
    EXPECT_TRUE(checkedIn("Иванов Иван"));
    EXPECT_TRUE(ballotOpen());
    EXPECT_EQ(nameField()->text(), "Иванов Иван");
    EXPECT_TRUE(page(1)->isVisible());
}

TEST_P(CheckIn, EnterInTheNameFieldChecksIn) {
    test::typeInto(nameField(), "Петрова Анна");
    test::pressEnter(nameField());
    EXPECT_TRUE(checkedIn("Петрова Анна"));
    EXPECT_TRUE(ballotOpen());
}

// Enter pressed twice, or OK after Enter: the voter's own turn goes on as it was.
TEST_P(CheckIn, PressingAgainForTheVoterWhoseTurnItIsChangesNothing) {
    checkIn("Иванов Иван");
    vote(PostId::MinObr, 1);
    BoxRecorder boxes;
    test::pressEnter(nameField());
    test::click(control(1, "VFActivEditBtn"));
    checkIn("Иванов Иван");  // typed again as it was
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(page(1)->isVisible());
    EXPECT_TRUE(test::shown(postPanel(PostId::Prezident)));
    EXPECT_FALSE(test::shown(postPanel(PostId::MinObr))) << "no second vote on a post";
    EXPECT_EQ(voterCount(), 1);

    // The same name after the next-voter reset is a voter who has voted.
    nextVoter();
    checkIn("Иванов Иван");
    EXPECT_EQ(boxes.take(), std::vector<QString>{"Уважаемый Иванов Иван, вы уже проголосовали!"});
}

TEST_P(CheckIn, ANameThatHasVotedIsRefusedAndClosesThePage) {
    checkIn("Иванов Иван");
    checkIn("Петров Пётр");  // the next voter, before the reset
    BoxRecorder boxes;
    checkIn("Иванов Иван");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, BoxKind::Plain);
    EXPECT_EQ(boxes.boxes()[0].text, "Уважаемый Иванов Иван, вы уже проголосовали!");
    EXPECT_FALSE(page(1)->isVisible());
    EXPECT_FALSE(test::shown(postPanel(PostId::Prezident)));
    EXPECT_TRUE(test::shown(postPanel(PostId::MinObr)));
    EXPECT_TRUE(test::shown(control(1, "VFNextBtn1")));
    if (!onServer()) {  // the server counts each vote as it is cast: a close has nothing to store
        EXPECT_NE(file("urnacount1.ini"), "") << "closing page 1 stores its tallies";
    }

    openVoting();
    EXPECT_TRUE(test::shown(postPanel(PostId::MinObr)));
    EXPECT_EQ(nameField()->text(), "Иванов Иван");
}

TEST_P(CheckIn, ARefusalSurvivesARestart) {
    checkIn("Иванов Иван");
    session.restart();
    openVoting();
    BoxRecorder boxes;
    checkIn("Иванов Иван");
    EXPECT_EQ(boxes.take(), std::vector<QString>{"Уважаемый Иванов Иван, вы уже проголосовали!"});
}

TEST_P(CheckIn, NamesAreTakenAsTypedButLetterCaseDoesNotMakeANewVoter) {
    struct Case {
        QString name;
        bool refused;
    };
    checkIn("Иванов Иван");
    checkIn("Smith John");
    const Case cases[] = {
        {"ИВАНОВ ИВАН", true},   {"иванов иван", true},
        {"SMITH john", true},    {" Иванов Иван", false},  // a blank is part of the name
        {"Иванов Иван ", false}, {"Иванов  Иван", false},
    };
    for (const Case& c : cases) {
        openVoting();
        BoxRecorder boxes;
        checkIn(c.name);
        EXPECT_EQ(boxes.boxes().size(), c.refused ? 1u : 0u) << c.name.toStdString();
    }
    EXPECT_EQ(voterCount(), 5);
    if (!onServer()) {  // the markers' names are the folder's
        EXPECT_EQ(voters(),
                  " Иванов Иван.txt Smith John.txt Иванов  Иван.txt Иванов Иван .txt "
                  "Иванов Иван.txt");
    }
}

// A marker is named by the name as typed, every letter kept: a marker written when names were kept
// in windows-1251 has the same name, so its voter is still refused.
TEST_P(CheckInOnTheFolder, MarkersAreNamedAsTypedAndOldMarkersStillRefuse) {
    test::writeFileBytes(votersFolder(session.dir().exePath()) + "Ёлкин Пётр.txt", "voted\r\n");
    checkIn("Ұлан Қасым");
    openVoting();
    checkIn("王伟");
    EXPECT_EQ(marker("Ұлан Қасым"), "voted\r\n");
    EXPECT_EQ(voters(), "Ёлкин Пётр.txt Ұлан Қасым.txt 王伟.txt");

    openVoting();
    BoxRecorder boxes;
    checkIn("ЁЛКИН ПЁТР");
    EXPECT_EQ(boxes.take(), std::vector<QString>{"Уважаемый ЁЛКИН ПЁТР, вы уже проголосовали!"});
}

TEST_P(CheckIn, ASecondNameBeforeAnyForwardButtonOpensTheBallotAgain) {
    checkIn("Первый Ученик");
    vote(PostId::Prezident, 1);
    EXPECT_FALSE(test::shown(postPanel(PostId::Prezident)));
    checkIn("Второй Ученик");
    EXPECT_TRUE(ballotOpen());
    EXPECT_EQ(voterCount(), 2);
    EXPECT_TRUE(checkedIn("Первый Ученик") && checkedIn("Второй Ученик"));
}

TEST_P(CheckIn, TheEmptyNameAndThePromptAreNamesLikeAnyOther) {
    checkIn("");
    EXPECT_EQ(voterCount(), 1);
    nextVoter();
    BoxRecorder boxes;
    test::click(control(1, "VFActivEditBtn"));  // the reset left the field empty
    EXPECT_EQ(boxes.take(), std::vector<QString>{"Уважаемый , вы уже проголосовали!"});

    openVoting();
    checkIn("Фамилия и Имя");
    EXPECT_TRUE(boxes.take().empty());
    nextVoter();
    checkIn("Фамилия и Имя");
    EXPECT_EQ(boxes.take(), std::vector<QString>{"Уважаемый Фамилия и Имя, вы уже проголосовали!"});
}

TEST_P(CheckInOnTheFolder, AMarkerThatCannotBeCreatedOpensNothingAndLeavesNothing) {
    const std::string folder = votersFolder(session.dir().exePath());
    mkdir((folder + "Занято.txt").c_str(), 0755);
    struct Case {
        QString name;
        std::string path;
    };
    const Case cases[] = {
        {"Занято", folder + "Занято.txt"},
        {"../Взлом", folder + "../Взлом.txt"},
        {"a\\b", folder + "a\\b.txt"},
        {"C:имя", folder + "C:имя.txt"},
    };
    for (const Case& c : cases) {
        BoxRecorder boxes;
        checkIn(c.name);
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.name.toStdString();
        EXPECT_EQ(boxes.boxes()[0].kind, BoxKind::Error);
        EXPECT_TRUE(boxes.boxes()[0].text.startsWith("Cannot create file \"" +
                                                     QString::fromStdString(c.path) + "\". "))
            << boxes.boxes()[0].text.toStdString();
        EXPECT_FALSE(ballotOpen());
    }
    EXPECT_EQ(voters(), "Занято.txt");
    EXPECT_FALSE(test::fileExists(session.dir().path("Взлом.txt")));
}

// The voters folder is the kiosk folder's own.
TEST(CheckInWithoutVotersFolder, IsRefusedWithTheCause) {
    test::KioskSession session(false);
    test::click(test::widgetNamed(session.window("Index"), "InZorviPic"));
    QWidget* page = session.window("VoteForm1");
    BoxRecorder boxes;
    test::typeInto(test::named<QLineEdit>(page, "VFActivEdit"), "Иванов");
    test::click(test::widgetNamed(page, "VFActivEditBtn"));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith("Cannot create file \"" +
                                                 QString::fromStdString(session.dir().folder()) +
                                                 "voters/Иванов.txt\". "));
    EXPECT_FALSE(test::shown(test::widgetNamed(page, "VFPrezidentPanel")));
    EXPECT_FALSE(test::fileExists(session.dir().path("voters")));
}

URNA_ON_BOTH_STORES(CheckIn);
URNA_ON_THE_FOLDER(CheckInOnTheFolder);

}  // namespace
}  // namespace urna
