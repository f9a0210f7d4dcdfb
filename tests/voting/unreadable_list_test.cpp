// A candidate file that is there but cannot be read is not a file without names: no voter checks
// in to a ballot whose names the kiosk could not read, and the check-in goes on once it can.
#include <filesystem>

#include "base/error.h"
#include "folder_store/folder_election.h"
#include "folder_store/paths.h"
#include "voting/ballot_page.h"
#include "voting/voting_fixture.h"

namespace urna {
namespace {

using test::BoxRecorder;

// A folder in a candidate file's place is the kiosk folder's own way to fail a read.
class UnreadableList : public test::Voting {
protected:
    std::string listPath(int page) {
        return session.dir().path("urnakandidat" + std::to_string(page) + ".ini");
    }
    // The page's left post lists two candidates.
    void putList(int page) {
        const char* section =
            postInfo(postAt(static_cast<ElectionPage>(page), Side::Left)).candidateSectionWritten;
        putFile("urnakandidat" + std::to_string(page) + ".ini",
                "[" + std::string(section) +
                    "]\r\nIdent0=Иванов\r\nIdent1=Петрова\r\nIdent2=#\r\nIdent3=#\r\nIdent4=#\r\n"
                    "Ident5=#\r\nIdent6=#\r\nIdent7=#\r\nIdent8=#\r\nIdent9=#\r\n");
    }
    // A folder in the file's place: unreadable for everyone, root included.
    void blockList(int page) {
        std::filesystem::rename(listPath(page), listPath(page) + ".aside");
        std::filesystem::create_directory(listPath(page));
    }
    void unblockList(int page) {
        std::filesystem::remove(listPath(page));
        std::filesystem::rename(listPath(page) + ".aside", listPath(page));
    }
    QString cannotOpen(int page) {
        return "Cannot open file \"" + QString::fromStdString(listPath(page)) +
               "\". Is a directory.";
    }
    std::string voters() { return test::listFolder(votersFolder(session.dir().exePath())); }
};

TEST_P(UnreadableList, NoCheckInUntilEveryPagesListCanBeRead) {
    for (int page = 1; page <= 3; ++page)
        putList(page);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const PostId left = postAt(static_cast<ElectionPage>(page), Side::Left);
        blockList(page);
        BoxRecorder boxes;
        session.restart();
        EXPECT_EQ(boxes.take(), std::vector<QString>{cannotOpen(page)});
        openVoting();
        const QString name = "Ученик " + QString::number(page);
        for (int press = 0; press < 2; ++press) {
            checkIn(name);
            EXPECT_EQ(boxes.take(), std::vector<QString>{cannotOpen(page)}) << "press " << press;
        }
        EXPECT_FALSE(test::shown(postPanel(PostId::Prezident)));
        EXPECT_FALSE(
            test::fileExists(votersFolder(session.dir().exePath()) + name.toStdString() + ".txt"));

        unblockList(page);
        test::click(control(1, "VFActivEditBtn"));
        EXPECT_TRUE(boxes.take().empty());
        EXPECT_TRUE(test::shown(postPanel(PostId::Prezident)));
        EXPECT_EQ(radio(left, 2)->text(), "Петрова");
        EXPECT_TRUE(radio(left, 3)->isHidden());
    }
    EXPECT_EQ(voters(), "Ученик 1.txt Ученик 2.txt Ученик 3.txt");
}

// The kiosk folder, but its reads of the lists fail while the test says so: as a read back of
// lists just stored may fail.
class ListReadsFail : public FolderElection {
public:
    using FolderElection::FolderElection;
    int64_t readCandidates(ElectionPage page, PageCandidates& names) override {
        if (failing)
            throw Error("Cannot open file \"lists\". Input/output error");
        return FolderElection::readCandidates(page, names);
    }
    bool failing = false;
};

// A list stored while the ballot is open, whose read back fails: the ballot still shows the old
// names, and a vote for one of them must not count for the new candidate of its slot.
TEST(UnreadableListAtAVote, NoVoteCountsUntilThePageShowsTheListThatIsCounted) {
    ListReadsFail* store = nullptr;
    test::KioskSession session(true, [&store](const std::string& exePath) {
        auto made = std::make_unique<ListReadsFail>(exePath);
        store = made.get();
        return made;
    });
    test::writeFileBytes(session.dir().path("urnakandidat1.ini"),
                         utf8ToCp1251("[Prezident]\r\nIdent0=Иванов\r\nIdent1=Петрова\r\n"));
    session.restart();
    test::BallotDriver voter(session.kiosk());
    voter.openVoting();
    voter.checkIn("Ученик");

    auto* setup = static_cast<Form*>(session.window("OptionsForm1"));
    setup->Show();
    test::typeInto(test::named<QLineEdit>(setup, "OpPrezEdit"), "1");
    test::click(test::widgetNamed(setup, "OpPrezEditBtn"));
    test::typeInto(test::named<QLineEdit>(setup, "Prez1"), "Новиков");
    test::click(test::widgetNamed(setup, "OpCreatePrezVoteBtn"));
    store->failing = true;
    BoxRecorder boxes;
    test::closeBox(setup);
    EXPECT_EQ(boxes.take().size(), 1u);
    ASSERT_EQ(voter.radio(PostId::Prezident, 1)->text(), "Иванов");
    const std::string zeroed = test::readFileBytes(session.dir().path("urnacount1.ini"));

    voter.vote(PostId::Prezident, 1);
    EXPECT_EQ(boxes.take(),
              std::vector<QString>{"Cannot open file \"lists\". Input/output error."});
    EXPECT_TRUE(voter.panelShown(PostId::Prezident));

    store->failing = false;
    voter.vote(PostId::Prezident, 1);
    EXPECT_EQ(boxes.take(), std::vector<QString>{kListReadAgainText});
    EXPECT_TRUE(voter.panelShown(PostId::Prezident));
    EXPECT_EQ(voter.radio(PostId::Prezident, 1)->text(), "Новиков");
    EXPECT_FALSE(voter.radio(PostId::Prezident, 1)->isChecked());
    EXPECT_EQ(test::readFileBytes(session.dir().path("urnacount1.ini")), zeroed);

    voter.vote(PostId::Prezident, 1);
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_EQ(test::readFileBytes(session.dir().path("urnacount1.ini")),
              test::tallyFile("Prezident", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "MinObr", {}));
}

URNA_ON_THE_FOLDER(UnreadableList);

}  // namespace
}  // namespace urna
