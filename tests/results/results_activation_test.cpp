// What a results page shows each time it becomes active: the names and counts of its two files,
// the rows of empty slots hidden, and what a bad count or an unreadable file leaves behind.
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "results_fixture.h"
#include "voting/zorvi1.h"

namespace urna::test {
namespace {

constexpr ElectionPage kPage1 = ElectionPage::Page1;
constexpr ElectionPage kPage2 = ElectionPage::Page2;
constexpr ElectionPage kPage3 = ElectionPage::Page3;

const SlotValues kTenTallies{"7", "0", "12", "3", "4", "5", "6", "1", "2", "-3"};
const QStringList kTenCounts{"7", "0", "12", "3", "4", "5", "6", "1", "2", "-3"};
const SlotValues kTenNames{"Орлова",   "Зайцев",  "Козлов",  "Лебедева", "Волков",
                           "Соколова", "Морозов", "Новиков", "Павлова",  "Фёдоров"};

QStringList qt(const SlotValues& values) {
    QStringList result;
    for (const std::string& value : values)
        result << QString::fromStdString(value);
    return result;
}

using ResultsActivation = ResultsTest;
// Counts that are no numbers, unreadable files and keys left out are the candidate and tally
// files' own.
class ResultsActivationOnTheFolder : public ResultsTest {};

TEST_P(ResultsActivation, ShowsARowExactlyWhileItsSlotHoldsACandidate) {
    putLists(kPage1, {"Иванов", "Петров", "Сидоров", "#", "#", "#", "#", "#", "#", "#"}, kTenNames);
    putCounts(kPage1, {"5", "17", "2", "0", "0", "0", "0", "0", "0", "0"}, kTenTallies);
    clickResultsImage();

    EXPECT_TRUE(kiosk().ResultForm1->isVisible());
    EXPECT_EQ(names(kPage1, Side::Left).mid(0, 3), (QStringList{"Иванов", "Петров", "Сидоров"}));
    EXPECT_EQ(counts(kPage1, Side::Left).mid(0, 3), (QStringList{"5", "17", "2"}));
    EXPECT_EQ(rows(kPage1, Side::Left), rowsOf(3, 7));
    EXPECT_EQ(names(kPage1, Side::Right), qt(kTenNames));
    EXPECT_EQ(counts(kPage1, Side::Right), kTenCounts);
    EXPECT_EQ(rows(kPage1, Side::Right), kAllShown);

    // A new list of five is stored: rows 4 and 5, hidden before, now show their candidates, who
    // may be receiving votes; a list of two then hides rows 3 to 5 again.
    putLists(kPage1, {"Белов", "Громова", "Дронов", "Ершова", "Жуков", "#", "#", "#", "#", "#"},
             kTenNames);
    putCounts(kPage1, {"1", "2", "3", "4", "5", "0", "0", "0", "0", "0"}, kTenTallies);
    returnTo(kPage1);
    EXPECT_EQ(names(kPage1, Side::Left).mid(0, 5),
              (QStringList{"Белов", "Громова", "Дронов", "Ершова", "Жуков"}));
    EXPECT_EQ(counts(kPage1, Side::Left).mid(0, 5), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(rows(kPage1, Side::Left), rowsOf(5, 5));

    putLists(kPage1, {"Белов", "Громова", "#", "#", "#", "#", "#", "#", "#", "#"}, kTenNames);
    returnTo(kPage1);
    EXPECT_EQ(rows(kPage1, Side::Left), rowsOf(2, 8));
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_P(ResultsActivation, WithoutCandidateFileShowsEmptyNamesAndTheStoredCounts) {
    putCounts(kPage1, kTenTallies, kTenTallies);
    clickResultsImage();
    for (const Side side : kSides) {
        EXPECT_EQ(names(kPage1, side), QStringList(10, QString()));
        EXPECT_EQ(counts(kPage1, side), kTenCounts);
        EXPECT_EQ(rows(kPage1, side), kAllShown);
    }
    EXPECT_TRUE(boxes().boxes().empty());
}

// A count that was never stored is no vote: each page shows 0 for it without a message.
TEST_P(ResultsActivation, MissingTallyFileSectionOrKeyCountsZeroWithoutABox) {
    putLists(kPage2, kTenNames, kTenNames);
    if (onServer()) {  // slots without a counter
        putCounts(kPage3, {"4", "9", "2"}, {});
    } else {
        writeFileBytes(tallyFilePath(session().dir().exePath(), kPage3),
                       iniSection("Obp", {"4", "9", "2"}));
    }
    clickResultsImage();
    click(named<QPushButton>(kiosk().ResultForm1, "ResNextBtn1"));
    click(named<QPushButton>(kiosk().ResultForm2, "ResNextBtn2"));

    EXPECT_TRUE(boxes().boxes().empty());
    const QStringList zeros(10, "0");
    for (const ElectionPage page : {kPage1, kPage2}) {
        for (const Side side : kSides)
            EXPECT_EQ(counts(page, side), zeros);
    }
    EXPECT_EQ(names(kPage2, Side::Right), qt(kTenNames));
    EXPECT_EQ(counts(kPage3, Side::Left),
              (QStringList{"4", "9", "2", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(counts(kPage3, Side::Right), zeros);
    EXPECT_EQ(rows(kPage3, Side::Right), kAllShown);
}

// The activation stops at the bad count: the copy holds the names and the counts before it, the
// labels what they showed before, and the message comes again at every return.
TEST_P(ResultsActivationOnTheFolder, BadCountKeepsTheEarlierLabels) {
    const struct {
        const char* stored;
        QString message;
    } cases[] = {
        {"12a", "'12a' is not a valid integer value."},
        {"", "'' is not a valid integer value."},
        {"2147483648", "'2147483648' is not a valid integer value."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        writeCandidates(kPage1, kTenNames, {"Ан", "Бо", "Ви", "#", "#", "#", "#", "#", "#", "#"});
        writeTallies(kPage1, kTenTallies, kTenTallies);
        session().restart();
        clickResultsImage();

        writeCandidates(kPage1, {"Новый", "#"},
                        {"Другой", "Ещё", "Имя", "Четвёртый", "Пятый", "#", "#", "#", "#", "#"});
        writeTallies(kPage1, {"100", "101", "102", "103", "104", "105", "106", "107", "108", "109"},
                     {"200", "201", "202", c.stored, "204", "205", "206", "207", "208", "209"});
        returnTo(kPage1);

        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_EQ(boxes().boxes()[0].kind, BoxKind::Error);
        EXPECT_EQ(boxes().take()[0], c.message);
        EXPECT_TRUE(kiosk().ResultForm1->isVisible());
        EXPECT_EQ(names(kPage1, Side::Left), qt(kTenNames));
        EXPECT_EQ(counts(kPage1, Side::Left), kTenCounts);
        EXPECT_EQ(rows(kPage1, Side::Left), kAllShown);
        EXPECT_EQ(names(kPage1, Side::Right).mid(0, 4), (QStringList{"Ан", "Бо", "Ви", "#"}));
        EXPECT_EQ(rows(kPage1, Side::Right), rowsOf(3, 7));

        const PageCandidates& copy = kiosk().ResultForm1->candidates();
        EXPECT_EQ(copy[0][0], utf8ToCp1251("Новый"));
        EXPECT_EQ(copy[0][1], "#");
        EXPECT_EQ(copy[1][4], utf8ToCp1251("Пятый"));
        const PageTallies& tallies = kiosk().ResultForm1->tallies();
        EXPECT_EQ(tallies[0], (TallyList{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}));
        EXPECT_EQ(tallies[1], (TallyList{200, 201, 202, 3, 4, 5, 6, 1, 2, -3}));

        returnTo(kPage1);
        EXPECT_EQ(boxes().take(), std::vector<QString>{c.message});
        click(named<QPushButton>(kiosk().ResultForm1, "ResNextBtn1"));
        EXPECT_TRUE(kiosk().ResultForm2->isVisible()) << "the button still works";
        boxes().take();
    }
}

// A file that is there but cannot be read is not a missing one: its box names it, and the labels
// keep what they showed (they would otherwise show 0 for every candidate without a word).
TEST_P(ResultsActivationOnTheFolder, AFileThatCannotBeReadKeepsTheEarlierLabels) {
    for (const bool tallyFile : {true, false}) {
        SCOPED_TRACE(tallyFile ? "tally file" : "candidate file");
        writeCandidates(kPage1, kTenNames, kTenNames);
        writeTallies(kPage1, kTenTallies, kTenTallies);
        session().restart();
        clickResultsImage();
        const std::string path = tallyFile ? tallyFilePath(session().dir().exePath(), kPage1)
                                           : candidateFilePath(session().dir().exePath(), kPage1);
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);

        returnTo(kPage1);
        EXPECT_EQ(boxes().take(),
                  std::vector<QString>{"Cannot open file \"" + QString::fromStdString(path) +
                                       "\". Is a directory."});
        EXPECT_EQ(names(kPage1, Side::Left), qt(kTenNames));
        EXPECT_EQ(counts(kPage1, Side::Right), kTenCounts);
        std::filesystem::remove(path);
    }
}

TEST_P(ResultsActivationOnTheFolder, RemovedCandidateKeyKeepsTheEarlierName) {
    writeCandidates(kPage3, kTenNames, kTenNames);
    writeTallies(kPage3, kTenTallies, kTenTallies);
    kiosk().ResultForm3->Show();

    SlotValues withoutSlot2 = kTenNames;
    withoutSlot2[1] = "Замена";
    writeFileBytes(
        candidateFilePath(session().dir().exePath(), kPage3),
        "[Obp]\r\nIdent0=" + utf8ToCp1251("Первая") + "\r\n" + iniSection("Kraeved", withoutSlot2));
    returnTo(kPage3);

    QStringList left = qt(kTenNames);
    left[0] = "Первая";
    EXPECT_EQ(names(kPage3, Side::Left), left);
    EXPECT_EQ(names(kPage3, Side::Right)[1], "Замена");
    EXPECT_TRUE(boxes().boxes().empty());
}

// Only "#" itself marks an empty slot; a name of blanks reads back as the empty text.
TEST_P(ResultsActivation, OnlyTheEmptySlotMarkerHidesARow) {
    putLists(kPage1, {"##", "   ", "", "#", "# #", "#", "none", "Я", "#", "Ю"}, kTenNames);
    putCounts(kPage1, kTenTallies, kTenTallies);
    clickResultsImage();
    EXPECT_EQ(names(kPage1, Side::Left).mid(0, 3), (QStringList{"##", "", ""}));
    EXPECT_EQ(rows(kPage1, Side::Left),
              (std::vector<std::string>{"shown", "shown", "shown", "hidden", "shown", "hidden",
                                        "shown", "shown", "hidden", "shown"}));
}

// Page 2's candidate sections are written "Mculture"/"Fculture" and read "MCulture"/"FCulture";
// its tally sections are "MinCulture"/"FizCulture".
TEST_P(ResultsActivation, ReturningFromTheMainWindowRereadsPage2) {
    putLists(kPage2, kTenNames, {"Спортсмен", "#", "#", "#", "#", "#", "#", "#", "#", "#"});
    putCounts(kPage2, kTenTallies, {"8"});
    clickResultsImage();
    click(named<QPushButton>(kiosk().ResultForm1, "ResNextBtn1"));
    EXPECT_EQ(names(kPage2, Side::Left), qt(kTenNames));
    EXPECT_EQ(counts(kPage2, Side::Left), kTenCounts);
    EXPECT_EQ(names(kPage2, Side::Right)[0], "Спортсмен");
    EXPECT_EQ(counts(kPage2, Side::Right)[0], "8");
    EXPECT_EQ(rows(kPage2, Side::Right), rowsOf(1, 9));

    putLists(kPage2, {"Артистка"}, {"Бегун"});
    putCounts(kPage2, {"41"}, {"42"});
    returnTo(kPage2);
    EXPECT_EQ(names(kPage2, Side::Left)[0], "Артистка");
    EXPECT_EQ(counts(kPage2, Side::Left)[0], "41");
    EXPECT_EQ(names(kPage2, Side::Right)[0], "Бегун");
    EXPECT_EQ(counts(kPage2, Side::Right)[0], "42");
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_P(ResultsActivation, AVoteShowsAtTheNextActivation) {
    putLists(kPage1, {"Иванов", "Петров", "#", "#", "#", "#", "#", "#", "#", "#"}, kTenNames);
    putCounts(kPage1, {"2", "5"}, {});
    session().restart();
    clickResultsImage();
    EXPECT_EQ(counts(kPage1, Side::Left).mid(0, 2), (QStringList{"2", "5"}));

    setPolls(false);  // opened again, for one more voter
    click(named<QWidget>(kiosk().Index, "InZorviPic"));
    TVoteForm1* ballot = kiosk().VoteForm1;
    typeInto(named<QLineEdit>(ballot, "VFActivEdit"), "Смирнова Анна");
    click(named<QPushButton>(ballot, "VFActivEditBtn"));
    clickAt(named<QRadioButton>(ballot, "VFPrRB2"), {6, 8});  // on its indicator
    click(named<QPushButton>(ballot, "VFPrezidentVoteBtn"));
    EXPECT_EQ(counts(kPage1, Side::Left).mid(0, 2), (QStringList{"2", "5"})) << "no activation yet";

    setPolls(true);
    kiosk().ResultForm1->Show();
    EXPECT_EQ(counts(kPage1, Side::Left).mid(0, 2), (QStringList{"2", "6"}));
    EXPECT_TRUE(boxes().boxes().empty());
}

URNA_ON_BOTH_STORES(ResultsActivation);
URNA_ON_THE_FOLDER(ResultsActivationOnTheFolder);

}  // namespace
}  // namespace urna::test
