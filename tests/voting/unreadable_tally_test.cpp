// A tally file that is there but cannot be read is not a file without votes: the ballot page says
// so, and never stores counts it did not load over the votes the file holds.
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>

#include "voting/voting_fixture.h"

namespace urna {
namespace {

using test::BoxRecorder;
using test::tallyFile;

constexpr std::array<int, 10> kZero{};
const std::array<int, 10> kStoredPresident{75, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// A folder in the tally file's place is the kiosk folder's own way to fail a read.
class UnreadableTally : public test::Voting {
protected:
    std::string tallyPath() { return session.dir().path("urnacount1.ini"); }
    // A folder in the tally file's place: unreadable for everyone, root included.
    void blockTallyFile() {
        std::filesystem::remove(tallyPath());
        std::filesystem::create_directory(tallyPath());
    }
    void restoreTallyFile() {
        std::filesystem::remove(tallyPath());
        putFile("urnacount1.ini", tallyFile("Prezident", kStoredPresident, "MinObr", kZero));
    }
    QString cannotOpen() {
        return "Cannot open file \"" + QString::fromStdString(tallyPath()) + "\". Is a directory.";
    }
    bool panelShown(PostId post) { return test::shown(postPanel(post)); }
};

TEST_P(UnreadableTally, TheStoredVotesSurviveAPageThatCouldNotLoadThem) {
    blockTallyFile();
    BoxRecorder boxes;
    session.restart();
    EXPECT_EQ(boxes.take(), std::vector<QString>{cannotOpen()});

    // The file is readable again: the first vote takes its 75 stored votes and adds one.
    restoreTallyFile();
    openVoting();
    checkIn("Иванов Иван");
    vote(PostId::MinObr, 3);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(file("urnacount1.ini"),
              tallyFile("Prezident", kStoredPresident, "MinObr", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_P(UnreadableTally, AVoteOrACloseThatCannotReadTheFileIsRefused) {
    blockTallyFile();
    BoxRecorder boxes;
    session.restart();
    boxes.take();
    openVoting();
    checkIn("Иванов Иван");

    vote(PostId::Prezident, 1);
    EXPECT_EQ(boxes.take(), std::vector<QString>{cannotOpen()});
    EXPECT_TRUE(panelShown(PostId::Prezident)) << "the vote is not counted; the voter may retry";
    forward(1);
    EXPECT_EQ(boxes.take(), std::vector<QString>{cannotOpen()});
    EXPECT_TRUE(page(1)->isVisible()) << "the close fails as for a file that cannot be written";
    EXPECT_FALSE(page(2)->isVisible());

    restoreTallyFile();
    vote(PostId::Prezident, 1);
    EXPECT_FALSE(panelShown(PostId::Prezident));
    EXPECT_EQ(file("urnacount1.ini"),
              tallyFile("Prezident", {76, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "MinObr", kZero));
    EXPECT_TRUE(boxes.boxes().empty());
}

// A list created while the page could not load its counts: its post starts from zero, and the
// other post keeps what the file holds, once the counts can be loaded for the store.
TEST_P(UnreadableTally, AListCreatedBeforeTheLoadZeroesOnlyItsPost) {
    putFile("urnacount1.ini",
            tallyFile("Prezident", kStoredPresident, "MinObr", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    std::filesystem::rename(tallyPath(), tallyPath() + ".aside");
    std::filesystem::create_directory(tallyPath());
    BoxRecorder boxes;
    session.restart();
    auto* setup = static_cast<Form*>(session.window("OptionsForm1"));
    setup->Show();
    test::typeInto(test::named<QLineEdit>(setup, "OpPrezEdit"), "1");
    test::click(test::widgetNamed(setup, "OpPrezEditBtn"));
    test::click(test::widgetNamed(setup, "OpCreatePrezVoteBtn"));
    std::filesystem::remove(tallyPath());
    std::filesystem::rename(tallyPath() + ".aside", tallyPath());
    test::closeBox(setup);
    EXPECT_EQ(file("urnacount1.ini"),
              tallyFile("Prezident", kZero, "MinObr", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

URNA_ON_THE_FOLDER(UnreadableTally);

}  // namespace
}  // namespace urna
