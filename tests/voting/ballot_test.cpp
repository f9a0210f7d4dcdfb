// The ballot pages: loading the lists and tallies, casting votes, the voter's way through the three
// pages and the next-voter reset.
#include <sys/stat.h>

#include <limits>

#include "voting/voting_fixture.h"

namespace urna {
namespace {

using test::BoxRecorder;
using test::pageCounts;
using test::tallyFile;

// Value-initialised, so a post without votes compares equal to it in each slot.
constexpr TallyList kZero{};

// The fixture leaves opening the page and checking in to each case, because stored lists and
// counts must be in place before session.restart() for the kiosk to load them.
class Ballot : public test::Voting {
protected:
    // Stores page 1's lists as the setup page writes them, and starts the kiosk again.
    void restartWithPage1Lists(const std::string& president, const std::string& minObr) {
        putFile("urnakandidat1.ini", president + minObr);
        session.restart();
    }
    // Keys count from 0 while slots count from 1: names[0] becomes Ident0 and is read back as slot
    // 1. A short list leaves the later keys out, so {"Петров"} writes Ident0 alone.
    static std::string section(const char* name, const std::vector<std::string>& names) {
        std::string text = "[" + std::string(name) + "]\r\n";
        for (size_t k = 0; k < names.size(); ++k)
            text += "Ident" + std::to_string(k) + "=" + names[k] + "\r\n";
        return text;
    }
    bool panelShown(PostId post) { return test::shown(postPanel(post)); }
    bool forwardShown(int n) { return test::shown(control(n, "VFNextBtn" + QString::number(n))); }
};

// Cases of the kiosk folder's own: its INI files' text, and a tally file that cannot be written.
class BallotOnTheFolder : public Ballot {};

// The blanks around a value and a key left out are the INI file's.
TEST_P(BallotOnTheFolder, LoadsTheNamesAndHidesOnlyTheEmptySlotMarker) {
    restartWithPage1Lists(
        section("Prezident", {"Иванов", "#", "##", "", " # ", "#a", "#", "#", "#", "#"}),
        section("MinObr", {"Петров"}));
    // Expected caption and visibility for slots 1 to 10. A slot is hidden only if its text, once
    // the blanks around it are dropped, is exactly "#"; "##", "#a" and an empty text stay on the
    // ballot.
    const std::vector<std::pair<QString, bool>> president = {
        {"Иванов", true}, {"#", false}, {"##", true},
        {"", true},       {"#", false},  // " # " reads "#"
        {"#a", true},     {"#", false}, {"#", false},
        {"#", false},     {"#", false}};
    for (int slot = 1; slot <= 10; ++slot) {
        EXPECT_EQ(radio(PostId::Prezident, slot)->text(), president[slot - 1].first) << slot;
        // Nobody has checked in, so the panel itself is hidden and isVisible() would be false for
        // each slot. isHidden() asks for the button's own state instead.
        EXPECT_EQ(!radio(PostId::Prezident, slot)->isHidden(), president[slot - 1].second) << slot;
    }
    EXPECT_EQ(radio(PostId::MinObr, 1)->text(), "Петров");
    // Ident1 was left out of [MinObr]. It reads as an empty text, which is not the marker, so the
    // button stays.
    EXPECT_EQ(radio(PostId::MinObr, 2)->text(), "");
    EXPECT_FALSE(radio(PostId::MinObr, 2)->isHidden());
}

TEST_P(Ballot, ThePostPanelsHaveTheirHeadingsAndPlaces) {
    EXPECT_EQ(postPanel(PostId::Prezident)->geometry(), QRect(8, 40, 177, 225));
    EXPECT_EQ(postPanel(PostId::Fculture)->geometry(), QRect(328, 8, 201, 225));
    EXPECT_EQ(postPanel(PostId::Kraeved)->geometry(), QRect(328, 16, 201, 225));
    // A radio button spans its panel, so that its caption has the panel's width.
    EXPECT_EQ(radio(PostId::Prezident, 1)->geometry(), QRect(0, 24, 177, 17));
    EXPECT_EQ(radio(PostId::Obp, 10)->geometry(), QRect(0, 160, 201, 17));
    EXPECT_EQ(test::named<QLabel>(postPanel(PostId::Kraeved), "VFKraevedLabel")->text(),
              "На пост министра краеведения:");
    EXPECT_EQ(test::named<QPushButton>(page(3), "VFNextBtn3")->text(), "Закончить голосование");
}

TEST_P(Ballot, AVoteIsCountedOnceAndStoredAtOnce) {
    // Filled neighbours on both posts make a count written to the wrong slot or the wrong post
    // show up.
    putCounts(1, {7, 12, 0, 0, 0, 0, 0, 0, 0, 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    session.restart();
    openVoting();
    checkIn("Иванов Иван");
    vote(PostId::Prezident, 2);
    EXPECT_FALSE(panelShown(PostId::Prezident));
    EXPECT_FALSE(radio(PostId::Prezident, 2)->isChecked());
    // No forward button has been pressed yet, so the vote itself stored the 13. The other nineteen
    // counts must come back as they were.
    EXPECT_EQ(storedCounts(1),
              pageCounts({7, 13, 0, 0, 0, 0, 0, 0, 0, 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_P(Ballot, PassingOverAPostCountsNothing) {
    openVoting();
    checkIn("Иванов Иван");
    // Slot 0 passes over the post: the panel closes as after a vote, but no tally changes.
    vote(PostId::MinObr, 0);
    EXPECT_FALSE(panelShown(PostId::MinObr));
    EXPECT_EQ(storedCounts(1), pageCounts(kZero, kZero));
    if (!onServer()) {  // the folder writes a page's counts at its close, and not before
        // The zero counts above would look the same with a file of zeros, so the file's absence is
        // checked separately.
        EXPECT_FALSE(test::fileExists(session.dir().path("urnacount1.ini")));
    }
    forward(1);
    EXPECT_EQ(storedCounts(1), pageCounts(kZero, kZero));
}

// A choice made but not cast is counted for nobody and shown to nobody: the next-voter reset and
// every accepted check-in clear the choices of all three pages.
TEST_P(Ballot, AChoiceNotCastCountsNothingAndTheNextVoterFindsNoneMade) {
    // One post from each page, in page order, since chooseOnEveryPage walks forward as it goes
    // through them.
    const std::pair<PostId, int> choices[] = {
        {PostId::Prezident, 3}, {PostId::Mculture, 2}, {PostId::Kraeved, 4}};
    const auto anyChosen = [&] {
        for (const auto& [post, slot] : choices) {
            if (radio(post, slot)->isChecked())
                return true;
        }
        return false;
    };
    // Goes forward after the choices on pages 1 and 2 and stays on page 3, with all three choices
    // made and none cast.
    const auto chooseOnEveryPage = [&] {
        for (const auto& [post, slot] : choices) {
            select(post, slot);
            if (pageOf(post) < 3)
                forward(pageOf(post));
        }
        // Shows that a choice really was made; without it the later "none chosen" checks could
        // pass for nothing. A failed ASSERT leaves the lambda only, not the test.
        ASSERT_TRUE(radio(PostId::Kraeved, 4)->isChecked());
    };
    openVoting();
    checkIn("Иванов Иван");
    chooseOnEveryPage();
    forward(3);
    EXPECT_EQ(storedCounts(1), pageCounts(kZero, kZero));
    EXPECT_EQ(storedCounts(2), pageCounts(kZero, kZero));
    EXPECT_EQ(storedCounts(3), pageCounts(kZero, kZero));
    EXPECT_FALSE(anyChosen()) << "after the next-voter reset";

    checkIn("Петров Пётр");
    chooseOnEveryPage();
    // Returns to page 1 without page 3's forward button, so no reset has run and the check-in
    // alone must clear the choices.
    openVoting();
    checkIn("Сидоров Семён");  // before the reset
    EXPECT_FALSE(anyChosen()) << "after another check-in";
}

TEST_P(Ballot, AVoterGoesThroughTheThreePagesAndTheNextFindsAFreshBallot) {
    openVoting();
    checkIn("Иванов Иван");
    // The two posts of each page get different slots, so counts swapped between them would be
    // noticed.
    vote(PostId::Prezident, 1);
    vote(PostId::MinObr, 2);
    forward(1);
    EXPECT_FALSE(page(1)->isVisible());
    EXPECT_TRUE(page(2)->isVisible());
    EXPECT_EQ(storedCounts(1),
              pageCounts({1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    vote(PostId::Mculture, 3);
    vote(PostId::Fculture, 4);
    forward(2);
    EXPECT_EQ(storedCounts(2),
              pageCounts({0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(page(3)->isVisible());
    EXPECT_TRUE(panelShown(PostId::Obp) && panelShown(PostId::Kraeved) && forwardShown(3));
    vote(PostId::Obp, 5);
    vote(PostId::Kraeved, 10);
    forward(3);
    EXPECT_EQ(storedCounts(3),
              pageCounts({0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));

    // The next-voter reset.
    EXPECT_FALSE(page(3)->isVisible());
    EXPECT_TRUE(page(1)->isVisible());
    EXPECT_EQ(Form::activeForm(), page(1));
    // The reset leaves the field empty; the prompt the kiosk starts with does not come back.
    EXPECT_EQ(nameField()->text(), "");
    for (const PostId post : {PostId::Prezident, PostId::MinObr, PostId::Mculture, PostId::Fculture,
                              PostId::Obp, PostId::Kraeved})
        EXPECT_FALSE(panelShown(post)) << postInfo(post).ballotPanel;
    EXPECT_FALSE(forwardShown(1) || forwardShown(2) || forwardShown(3));

    checkIn("Петров Пётр");
    forward(1);
    EXPECT_TRUE(forwardShown(2)) << "page 2 shows its forward button when it becomes active";
    EXPECT_TRUE(panelShown(PostId::Mculture));
}

TEST_P(Ballot, TheCloseBoxOfAPageStoresItsTalliesAndOpensNothing) {
    openVoting();
    checkIn("Иванов Иван");
    forward(1);
    vote(PostId::Fculture, 1);
    // Unlike forward(2), the close box must not lead on to page 3.
    test::closeBox(page(2));
    EXPECT_FALSE(page(2)->isVisible());
    EXPECT_FALSE(page(3)->isVisible());
    EXPECT_EQ(storedCounts(2), pageCounts(kZero, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_P(Ballot, ComingBackToPageThreeGivesNoSecondBallot) {
    openVoting();
    checkIn("Иванов Иван");
    forward(1);
    forward(2);
    vote(PostId::Obp, 1);
    vote(PostId::Kraeved, 1);
    // Shows the two windows directly, without a forward button or a new check-in, so the posts
    // already voted on must stay closed.
    static_cast<Form*>(session.window("Index"))->Show();
    static_cast<Form*>(page(3))->Show();
    EXPECT_FALSE(panelShown(PostId::Obp));
    EXPECT_FALSE(panelShown(PostId::Kraeved));
}

TEST_P(Ballot, AFreshElectionLoadsWithoutBoxes) {
    // The recorder has to exist before the restart, as loading is what would raise a box.
    BoxRecorder boxes;
    session.restart();
    EXPECT_TRUE(boxes.boxes().empty());
}

// A count that is no number is a text in the tally file; the server keeps integers.
TEST_P(BallotOnTheFolder, ABadStoredTallyCostsOnlyItsOwnSlot) {
    putFile("urnakandidat1.ini",
            section("Prezident", {"Иванов", "#", "#", "#", "#", "#", "#", "#", "#", "#"}));
    putFile("urnacount1.ini", tallyFile("Prezident", {4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "MinObr",
                                        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    std::string bytes = file("urnacount1.ini");
    // "Ident0=4" is 8 characters long and occurs only under Prezident, as MinObr's Ident0 is 1.
    bytes.replace(bytes.find("Ident0=4"), 8, "Ident0=12a");
    test::writeFileBytes(session.dir().path("urnacount1.ini"), bytes);
    BoxRecorder boxes;
    session.restart();
    EXPECT_EQ(boxes.take(), std::vector<QString>{"'12a' is not a valid integer value."});
    EXPECT_EQ(radio(PostId::Prezident, 1)->text(), "Иванов");
    EXPECT_TRUE(radio(PostId::Prezident, 2)->isHidden());
    openVoting();
    checkIn("Иванов Иван");
    vote(PostId::Prezident, 1);
    // The unreadable count was taken as 0, so one vote makes it 1 and overwrites "12a". MinObr's
    // counts are written back unchanged.
    EXPECT_EQ(file("urnacount1.ini"), tallyFile("Prezident", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                                "MinObr", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_P(Ballot, ACountNeverWraps) {
    constexpr int kMax = std::numeric_limits<int32_t>::max();
    putCounts(1, {kMax, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kZero);
    session.restart();
    openVoting();
    checkIn("Иванов Иван");
    BoxRecorder boxes;
    vote(PostId::Prezident, 1);
    EXPECT_EQ(boxes.take(), std::vector<QString>{"Integer overflow."});
    // The refused vote leaves the post open, unlike a counted one.
    EXPECT_TRUE(panelShown(PostId::Prezident));
    forward(1);
    // Storing the page on the way forward must keep 2147483647, neither wrapped to a negative
    // number nor reset.
    EXPECT_EQ(storedCounts(1), pageCounts({kMax, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kZero));
}

TEST_P(BallotOnTheFolder, AVoteThatCannotBeStoredIsNotCounted) {
    openVoting();
    checkIn("Иванов Иван");
    const std::string tally = session.dir().path("urnacount1.ini");
    test::writeFileBytes(tally, "");
    // Mode 0444 stops an ordinary user's writes but not root's, so this case needs an unprivileged
    // account.
    chmod(tally.c_str(), 0444);
    BoxRecorder boxes;
    vote(PostId::Prezident, 2);
    EXPECT_EQ(boxes.take(),
              std::vector<QString>{"Unable to write to " + QString::fromStdString(tally) + "."});
    EXPECT_TRUE(panelShown(PostId::Prezident)) << "the voter can vote again";
    chmod(tally.c_str(), 0644);
    vote(PostId::Prezident, 2);
    // The count is 1, not 2: the failed attempt was not kept in memory and added to the second.
    EXPECT_EQ(storedCounts(1), pageCounts({0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, kZero));
}

TEST_P(BallotOnTheFolder, ATallyFileThatCannotBeWrittenKeepsPageThreeOpen) {
    openVoting();
    checkIn("Иванов Иван");
    forward(1);
    forward(2);
    const std::string tally = session.dir().path("urnacount3.ini");
    test::writeFileBytes(tally, "");
    chmod(tally.c_str(), 0444);
    BoxRecorder boxes;
    // Page 3's tallies are stored on this press, and the failure stops the change to page 1.
    forward(3);
    EXPECT_EQ(boxes.take(),
              std::vector<QString>{"Unable to write to " + QString::fromStdString(tally) + "."});
    EXPECT_TRUE(page(3)->isVisible());
    EXPECT_FALSE(page(1)->isVisible());
    // The voter's turn is over even so: the name is cleared and page 3 offers neither the Obp post
    // nor its forward button.
    EXPECT_EQ(nameField()->text(), "");
    EXPECT_FALSE(panelShown(PostId::Obp) || forwardShown(3));
}

URNA_ON_BOTH_STORES(Ballot);
// The folder cases have a class of their own so that they are not run against the server, which
// has no INI files to prepare.
URNA_ON_THE_FOLDER(BallotOnTheFolder);

}  // namespace
}  // namespace urna
