// The list stored is the list voted on: a setup page's close stores a new list together with its
// zeroed counts, and the ballot and results pages show it at once, without a restart.
#include <QRadioButton>

#include "election/catalogue.h"
#include "setup/setup_fixture.h"
#include "voting/ballot_page.h"
#include "voting/voting_fixture.h"

namespace urna {
namespace {

using test::pageCounts;

const TallyList kOldPresident{40, 30, 20, 10, 5, 0, 0, 0, 0, 0};
const TallyList kOldMinObr{3, 1, 0, 0, 0, 0, 0, 0, 0, 0};
const TallyList kZero{};

class StoredListIsVoted : public test::Setup {
protected:
    void SetUp() override {
        putLists(1, {{"Старый1", "Старый2", "Старый3", "Старый4", "Старый5"}},
                 {{"Министр1", "Министр2"}});
        putCounts(1, kOldPresident, kOldMinObr);
        session.restart();
    }
    QRadioButton* radio(int slot) {
        return test::named<QRadioButton>(session.window("VoteForm1"),
                                         "VFPrRB" + QString::number(slot));
    }
    // The President radio buttons as a voter sees them: caption, or "-" for a hidden one.
    QStringList ballot() {
        QStringList seen;
        for (int slot = 1; slot <= kSlotCount; ++slot)
            seen << (radio(slot)->isHidden() ? QString("-") : radio(slot)->text());
        return seen;
    }
};

TEST_P(StoredListIsVoted, TheNewListIsStoredWithZeroCountsAndTakenByTheBallotAtOnce) {
    showPage(1);
    makeList(PostId::Prezident, {"Новиков", "  Орлова  "});
    test::click(control(1, "OpNextBtn1"));
    ASSERT_TRUE(boxes.take().empty());
    EXPECT_EQ(storedCounts(1), pageCounts(kZero, kOldMinObr));
    EXPECT_EQ(ballot(), (QStringList{"Новиков", "Орлова", "-", "-", "-", "-", "-", "-", "-", "-"}))
        << "as a restart would read it: blanks at the ends dropped";

    // A voter votes for the second candidate of the new list; the results page shows it.
    test::click(test::widgetNamed(session.window("Index"), "InZorviPic"));
    auto* nameField = test::named<QLineEdit>(session.window("VoteForm1"), "VFActivEdit");
    test::typeInto(nameField, "Иванов Иван");
    test::click(test::widgetNamed(session.window("VoteForm1"), "VFActivEditBtn"));
    test::clickAt(radio(2), {6, radio(2)->height() / 2});
    test::click(test::widgetNamed(session.window("VoteForm1"), "VFPrezidentVoteBtn"));
    EXPECT_EQ(storedCounts(1), pageCounts({0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, kOldMinObr));

    // The polls close, and the results are everyone's to see.
    election.setPolls(session.dir(), true);
    test::click(test::widgetNamed(session.window("Index"), "InResultPic"));
    QWidget* results = session.window("ResultForm1");
    EXPECT_EQ(test::named<QLabel>(results, "RPrezidentLabel2")->text(), "Орлова");
    EXPECT_EQ(test::named<QLabel>(results, "RPrezCount2")->text(), "1");
    EXPECT_TRUE(test::named<QLabel>(results, "RPrezidentLabel3")->isHidden());
    EXPECT_TRUE(boxes.take().empty());
}

// Until the close stores the new list, the ballot counts on the list it shows, with its counts:
// what a vote stores in between (and a crash leaves) is the old list with its counts and the vote.
TEST_P(StoredListIsVoted, AVoteBeforeTheCloseCountsOnTheOldListAndTheCloseZeroesIt) {
    test::BallotDriver voter(session.kiosk());
    voter.openVoting();
    showPage(1);
    makeList(PostId::Prezident, {"Новый Первый", "Новый Второй"});

    voter.checkIn("Иванов Иван");
    EXPECT_EQ(radio(2)->text(), "Старый2");
    voter.vote(PostId::Prezident, 2);
    ASSERT_TRUE(boxes.take().empty());
    EXPECT_EQ(storedCounts(1), pageCounts({40, 31, 20, 10, 5}, kOldMinObr));
    expectStoredLists(1, {{"Старый1", "Старый2", "Старый3", "Старый4", "Старый5"}},
                      {{"Министр1", "Министр2"}});

    test::click(control(1, "OpNextBtn1"));
    ASSERT_TRUE(boxes.take().empty());
    EXPECT_EQ(storedCounts(1), pageCounts(kZero, kOldMinObr));
    EXPECT_EQ(ballot(), (QStringList{"Новый Первый", "Новый Второй", "-", "-", "-", "-", "-", "-",
                                     "-", "-"}));
    voter.vote(PostId::MinObr, 1);
    EXPECT_EQ(storedCounts(1), pageCounts(kZero, {4, 1}));
}

// A read-only candidate file is the kiosk folder's own way for a store to fail.
class StoredListIsVotedOnAFolderThatFails : public StoredListIsVoted {
protected:
    std::string tallyPath() { return session.dir().path("urnacount1.ini"); }
};

// A store that fails changes neither file nor the ballot, whose votes go on counting on the list
// and counts it has; the next close that succeeds stores the list.
TEST_P(StoredListIsVotedOnAFolderThatFails, AFailingStoreChangesNothing) {
    const QStringList before = ballot();
    showPage(1);
    makeList(PostId::Prezident, {"Новиков"});
    makeReadOnly(candidatePath(1));
    const std::string candidates = candidateFile(1);
    test::click(control(1, "OpNextBtn1"));
    EXPECT_EQ(boxes.take(),
              std::vector<QString>{QString::fromStdString(test::unableToWrite(candidatePath(1)))});
    EXPECT_TRUE(page(1).isVisible());
    EXPECT_FALSE(page(2).isVisible());
    EXPECT_EQ(test::readFileBytes(tallyPath()),
              test::tallyFile("Prezident", kOldPresident, "MinObr", kOldMinObr));
    EXPECT_EQ(candidateFile(1), candidates);
    EXPECT_EQ(ballot(), before);

    // A vote for the other post keeps the President's counts.
    session.kiosk().ballotPage(ElectionPage::Page1).Show();
    test::BallotDriver voter(session.kiosk());
    voter.checkIn("Иванов Иван");
    voter.vote(PostId::MinObr, 2);
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_EQ(test::readFileBytes(tallyPath()),
              test::tallyFile("Prezident", kOldPresident, "MinObr", {3, 2}));

    ::chmod(candidatePath(1).c_str(), 0644);
    test::closeBox(&page(1));
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_EQ(test::readFileBytes(tallyPath()), test::tallyFile("Prezident", {}, "MinObr", {3, 2}));
    EXPECT_EQ(ballot(), (QStringList{"Новиков", "-", "-", "-", "-", "-", "-", "-", "-", "-"}));
}

URNA_ON_BOTH_STORES(StoredListIsVoted);
URNA_ON_THE_FOLDER(StoredListIsVotedOnAFolderThatFails);

}  // namespace
}  // namespace urna
