// A whole election through the real widgets: the operator builds the six lists, the kiosk starts
// again, a thousand voters check in and vote, repeated names are turned away, the results pages
// are looked at along the way, and at the end the files, the results pages and a count kept here
// agree exactly.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <array>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "base/codec.h"
#include "election/catalogue.h"
#include "folder_store/operator_settings.h"
#include "folder_store/page_files.h"
#include "folder_store/paths.h"
#include "folder_store/polls_file.h"
#include "support/ui_driver.h"
#include "ui/form.h"
#include "ui/text.h"

namespace urna {
namespace {

using test::click;
using test::typeInto;
using test::widgetNamed;

constexpr int kVoters = 1000;
constexpr int kRepeats = 50;
// The order matters: a page's two posts stand side by side with the right one last, because
// buildLists and voteEverywhere walk this array and leave a page after its right-hand post. The
// enum values also index names and counts, so they must stay within 0 to 5.
constexpr std::array<PostId, 6> kPosts{PostId::Prezident, PostId::MinObr, PostId::Mculture,
                                       PostId::Fculture,  PostId::Obp,    PostId::Kraeved};

class Soak : public ::testing::Test {
protected:
    QWidget* window(const char* name) { return session.window(name); }
    // The cast is unchecked, so the name must belong to a window that really is a Form.
    Form& form(const char* name) { return *static_cast<Form*>(window(name)); }
    static int page(PostId post) { return pageNumber(postInfo(post).page); }
    static int side(PostId post) { return sideIndex(postInfo(post).side); }
    QWidget* ballot(PostId post) {
        return window(("VoteForm" + std::to_string(page(post))).c_str());
    }

    // The operator's login is stored first, since the sign-in on the main window is checked
    // against it. The setup pages are then filled in the order of kPosts, and each name typed is
    // kept in names as the later checks' reference.
    void buildLists() {
        storeOperatorSettings(operatorSettingsPath(session.dir().exePath()), "operator",
                              "урна 2026");
        QWidget* index = window("Index");
        typeInto(test::named<QLineEdit>(index, "InLogEdit"), "operator");
        typeInto(test::named<QLineEdit>(index, "InPassEdit"), "урна 2026");
        test::pressEnter(test::named<QLineEdit>(index, "InPassEdit"));
        click(widgetNamed(index, "InOptionsPic"));
        for (const PostId post : kPosts) {
            const PostInfo& info = postInfo(post);
            QWidget* setup = window(("OptionsForm" + std::to_string(page(post))).c_str());
            // The remainder is 0 to 4, so a draw of 13 gives 2 + 3 = 5 candidates. The lists stay
            // shorter than kSlotCount, which leaves empty slots whose rows checkResultsPages
            // expects hidden.
            const int count = 2 + static_cast<int>(random() % 5);  // 2 to 6 candidates
            typeInto(test::named<QLineEdit>(setup, info.setupCountEdit), QString::number(count));
            click(widgetNamed(setup, info.setupCountButton));
            for (int n = 1; n <= count; ++n) {
                const QString name = QString("Кандидат %1 %2").arg(info.ballotRadioPrefix).arg(n);
                typeInto(test::named<QLineEdit>(setup, utf8(slotName(info.setupFieldPrefix, n))),
                         name);
                // Appended in slot order, so the candidate of slot n is found at index n - 1.
                names[static_cast<size_t>(post)].push_back(name);
            }
            click(widgetNamed(setup, info.setupCreateButton));
            // The button that leaves a setup page is pressed only after its second list has been
            // created.
            if (post == PostId::MinObr)
                click(widgetNamed(setup, "OpNextBtn1"));
            if (post == PostId::Fculture)
                click(widgetNamed(setup, "OpNextBtn2"));
            if (post == PostId::Kraeved)
                click(widgetNamed(setup, "OpShutDownBtn"));
        }
        ASSERT_FALSE(form("OptionsForm3").isVisible());
    }

    // After a voter has finished, the first ballot page is open again and the next name goes
    // straight in. After a refused repeat it is not, and the way leads through the main window's
    // image.
    void checkIn(const QString& name) {
        if (!form("VoteForm1").isVisible())
            click(widgetNamed(window("Index"), "InZorviPic"));
        typeInto(test::named<QLineEdit>(window("VoteForm1"), "VFActivEdit"), name);
        click(widgetNamed(window("VoteForm1"), "VFActivEditBtn"));
    }

    // One voter's way through the three pages: a candidate, no selection, or passing a post over.
    void voteEverywhere() {
        for (const PostId post : kPosts) {
            const PostInfo& info = postInfo(post);
            // 0 selects a candidate and votes, 1 presses the vote button with nothing selected,
            // and 2 leaves the post alone. Only 0 may change a count.
            const int choice = static_cast<int>(random() % 3);
            if (choice < 2) {
                if (choice == 0) {
                    // Slots start at 1: with four candidates a draw of 10 gives 1 + 10 % 4 = 3,
                    // and the vote is counted at index 2.
                    const int slot = 1 + static_cast<int>(random() % names[size_t(post)].size());
                    auto* radio = test::named<QRadioButton>(
                        ballot(post), utf8(slotName(info.ballotRadioPrefix, slot)));
                    test::clickAt(radio, {6, radio->height() / 2});
                    ++counts[size_t(post)][slot - 1];
                }
                click(widgetNamed(ballot(post), info.ballotVoteButton));
            }
            // Pressed whatever the choice was, and only after the right-hand post, when both posts
            // of the page have had their turn. On the third page it brings the first one back for
            // the next voter, which the test asserts.
            if (info.side == Side::Right) {
                const std::string forward = "VFNextBtn" + std::to_string(page(post));
                click(widgetNamed(ballot(post), forward.c_str()));
            }
        }
    }

    // The polls close first: then the results are everyone's to see. They open again for the
    // voters still to come.
    void checkResultsPages() {
        writePollsFile(session.dir().exePath(), {true, 0});
        // The guard runs on every way out, so a failed ASSERT, which returns from this function at
        // once, still opens the polls again.
        const auto reopen = qScopeGuard([this] { writePollsFile(session.dir().exePath(), {}); });
        click(widgetNamed(window("Index"), "InResultPic"));
        for (int p = 1; p <= 3; ++p) {
            QWidget* results = window(("ResultForm" + std::to_string(p)).c_str());
            ASSERT_TRUE(results->isVisible());
            for (const PostId post : kPosts) {
                if (page(post) != p)
                    continue;
                const PostInfo& info = postInfo(post);
                for (int slot = 1; slot <= kSlotCount; ++slot) {
                    auto* name =
                        test::named<QLabel>(results, utf8(slotName(info.resultsNamePrefix, slot)));
                    auto* count =
                        test::named<QLabel>(results, utf8(slotName(info.resultsCountPrefix, slot)));
                    const bool listed = slot <= int(names[size_t(post)].size());
                    // A row past the end of the list must be hidden. Its texts are not compared,
                    // as there is no candidate to compare them with.
                    ASSERT_EQ(!name->isHidden(), listed);
                    if (!listed)
                        continue;
                    ASSERT_EQ(name->text(), names[size_t(post)][slot - 1]);
                    ASSERT_EQ(count->text(), QString::number(counts[size_t(post)][slot - 1]))
                        << info.resultsCountPrefix << slot;
                }
            }
            click(widgetNamed(results, ("ResNextBtn" + std::to_string(p)).c_str()));
        }
    }

    // The fixed seed makes each run draw the same lists, votes and repeats, so a failure can be
    // repeated. Taking remainders instead of using a standard distribution keeps the draws the
    // same across standard libraries. Adding or moving a draw changes all that come after it.
    std::mt19937 random{20261222};
    // Declared before the session, so it is constructed earlier and destroyed later than the kiosk
    // whose boxes it records.
    test::BoxRecorder boxes;
    test::KioskSession session;
    std::array<std::vector<QString>, 6> names;
    // The count kept by the test itself, by post and slot index; it is never filled from the
    // kiosk's files or labels.
    std::array<std::array<int, kSlotCount>, 6> counts{};
};

TEST_F(Soak, AThousandVotersAndTheFilesTheResultsAndTheCountAgree) {
    buildLists();
    session.restart();
    ASSERT_TRUE(boxes.take().empty());

    std::vector<QString> accepted;
    std::vector<int> repeatsAt;
    // Positions run from 1 to 999, never 0, because before the first voter accepted is empty and
    // there would be nobody to repeat.
    for (int r = 0; r < kRepeats; ++r)
        repeatsAt.push_back(1 + static_cast<int>(random() % (kVoters - 1)));
    std::sort(repeatsAt.begin(), repeatsAt.end());
    size_t nextRepeat = 0;
    for (int voter = 0; voter < kVoters; ++voter) {
        // The positions are sorted, so one cursor is enough. The loop, rather than a single test,
        // handles several repeats drawn for the same position.
        while (nextRepeat < repeatsAt.size() && repeatsAt[nextRepeat] == voter) {
            // Someone who has voted comes back, typing the name in capitals.
            const QString name = accepted[random() % accepted.size()].toUpper();
            checkIn(name);
            // The box quotes the name as typed, in capitals, although the voter first checked in
            // with mixed case: the match must ignore case.
            ASSERT_EQ(boxes.take(),
                      std::vector<QString>{"Уважаемый " + name + ", вы уже проголосовали!"});
            ASSERT_FALSE(form("VoteForm1").isVisible());
            ++nextRepeat;
        }
        // The running number makes every name unique; voter 25 becomes "Ученик 25 класс 4", since
        // 25 % 11 is 3.
        const QString name = QString("Ученик %1 класс %2").arg(voter).arg(1 + voter % 11);
        checkIn(name);
        accepted.push_back(name);
        voteEverywhere();
        ASSERT_TRUE(boxes.take().empty()) << "voter " << voter;
        ASSERT_TRUE(form("VoteForm1").isVisible());
        // True after voters 99, 199 and so on up to 999, so the pages are compared ten times
        // during the voting.
        if (voter % 100 == 99)
            checkResultsPages();
    }
    checkResultsPages();

    for (const ElectionPage p : kPages) {
        const PageTallyReads reads = readPageTallies(session.dir().exePath(), p);
        for (const Side s : kSides) {
            const auto post = static_cast<size_t>(postAt(p, s));
            for (int slot = 1; slot <= kSlotCount; ++slot) {
                const TallyRead& read = reads[sideIndex(s)][slot - 1];
                // Required for all ten slots, so a slot without a candidate must also hold a
                // readable number, which is 0 in counts.
                EXPECT_EQ(read.kind, TallyRead::Kind::Number);
                EXPECT_EQ(read.value, counts[post][slot - 1])
                    << postInfo(postAt(p, s)).tallySection << slot;
            }
        }
    }
    // Sets are compared because a directory is listed in no particular order. A marker left by a
    // refused repeat, under the capitalised name, would show up here as an extra entry.
    std::set<std::string> markers;
    for (const auto& entry :
         std::filesystem::directory_iterator(votersFolder(session.dir().exePath()))) {
        EXPECT_EQ(test::readFileBytes(entry.path().string()), "voted\r\n");
        markers.insert(entry.path().filename().string());
    }
    std::set<std::string> expected;
    for (const QString& name : accepted)
        expected.insert((name + ".txt").toStdString());
    EXPECT_EQ(markers, expected);
}

}  // namespace
}  // namespace urna
