// The create step: the setup copy taken from the editor fields (seen in the file the next close
// stores), the title caption, and the post's counts, zeroed only by that close.
#include "setup/setup_fixture.h"
#include "voting/ballot_page.h"
#include "voting/voting_fixture.h"

namespace urna {
namespace {

using test::readFileBytes;
using test::section;
using test::typeInto;

class CreateStep : public test::Setup {};

TEST_P(CreateStep, FreshFieldsGiveNoneAndTheRestEmptySlotMarkers) {
    showPage(1);
    countStep(PostId::Prezident, "3");
    createStep(PostId::Prezident);
    EXPECT_EQ(titleLabel(PostId::Prezident)->text(), "Голосование создано...");
    EXPECT_EQ(titleLabel(PostId::MinObr)->text(), "Министр Образования:");
    test::closeBox(&page(1));
    EXPECT_TRUE(boxes.take().empty());
    expectStoredLists(1, {{"none", "none", "none"}}, std::nullopt);
}

TEST_P(CreateStep, WithoutFieldsEverySlotIsEmpty) {
    showPage(2);
    countStep(PostId::Fculture, "-1");
    createStep(PostId::Fculture);
    test::closeBox(&page(2));
    expectStoredLists(2, std::nullopt, std::vector<std::string>{});
}

TEST_P(CreateStep, OnlyTheFirstTenFieldsAreRead) {
    showPage(3);
    countStep(PostId::Obp, "12");
    ASSERT_EQ(fieldCount(PostId::Obp), 12);
    EXPECT_EQ(field(PostId::Obp, 12)->y(), 202);
    typeInto(field(PostId::Obp, 10), "Десятов");
    typeInto(field(PostId::Obp, 11), "Лишний");
    typeInto(field(PostId::Obp, 12), "Лишний");
    createStep(PostId::Obp);
    test::closeBox(&page(3));
    expectStoredLists(
        3, {{"none", "none", "none", "none", "none", "none", "none", "none", "none", "Десятов"}},
        std::nullopt);
}

TEST_P(CreateStep, OnlyAnEmptyTextBecomesTheEmptySlotMarker) {
    showPage(1);
    countStep(PostId::MinObr, "4");
    typeInto(field(PostId::MinObr, 1), "");
    typeInto(field(PostId::MinObr, 2), "   ");
    typeInto(field(PostId::MinObr, 3), "Иванов Иван");
    createStep(PostId::MinObr);
    test::closeBox(&page(1));
    // Blanks only read back as the empty text.
    EXPECT_EQ(election.storedLists(session.dir(), ElectionPage::Page1)[1],
              test::listOf({"#", "", "Иванов Иван", "none"}));
    if (!onServer()) {
        EXPECT_EQ(candidateFile(1), section("MinObr", {"#", "   ", "Иванов Иван", "none"}));
    }
}

TEST_P(CreateStep, EditingAfterwardsCountsOnlyAtTheNextCreate) {
    showPage(2);
    countStep(PostId::Mculture, "1");
    typeInto(field(PostId::Mculture, 1), "Петров");
    createStep(PostId::Mculture);
    typeInto(field(PostId::Mculture, 1), "Сидоров");
    test::closeBox(&page(2));
    expectStoredLists(2, {{"Петров"}}, std::nullopt);

    showPage(2);
    EXPECT_EQ(field(PostId::Mculture, 1)->text(), "Сидоров") << "a hidden page keeps its fields";
    createStep(PostId::Mculture);
    test::closeBox(&page(2));
    expectStoredLists(2, {{"Сидоров"}}, std::nullopt);
}

// The candidate file would hold "?" for a letter windows-1251 lacks: the first such name is refused
// with a box that names the letter, and the create step does nothing else (no title, no setup
// copy, no tally reset), so the last list created stays the one stored.
TEST_P(CreateStep, ANameTheFileCannotHoldIsRefusedAndNothingIsCreated) {
    putCounts(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {});
    session.restart();
    const TallyList stored = session.kiosk().ballotPage(ElectionPage::Page1).tallies()[0];
    showPage(1);
    const QString designedTitle = titleLabel(PostId::Prezident)->text();
    countStep(PostId::Prezident, "3");
    typeInto(field(PostId::Prezident, 1), "Иванов Иван");
    typeInto(field(PostId::Prezident, 2), "Ұлан Қасым");
    typeInto(field(PostId::Prezident, 3), "王伟");
    const auto refusal = [](const char* name, int slot, const char* letter) {
        return QString(
                   "Имя «%1» (место %2) не записать в файл кандидатов: в имени есть знак %3, "
                   "которого нет в кодировке windows-1251. Список не создан.")
            .arg(name)
            .arg(slot)
            .arg(letter);
    };

    createStep(PostId::Prezident);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, BoxKind::Error);
    EXPECT_EQ(boxes.take(), std::vector<QString>{refusal("Ұлан Қасым", 2, "«Ұ» (U+04B0)")});
    EXPECT_EQ(titleLabel(PostId::Prezident)->text(), designedTitle);
    EXPECT_EQ(session.kiosk().ballotPage(ElectionPage::Page1).tallies()[0], stored);
    typeInto(field(PostId::Prezident, 2), "Улан Касым");
    createStep(PostId::Prezident);
    EXPECT_EQ(boxes.take(), std::vector<QString>{refusal("王伟", 3, "«王» (U+738B)")});
    test::closeBox(&page(1));
    EXPECT_TRUE(boxes.take().empty());
    expectStoredLists(1, std::nullopt, std::nullopt);
    EXPECT_EQ(storedCounts(1), test::pageCounts({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}));

    showPage(1);
    typeInto(field(PostId::Prezident, 3), "Ван Вэй");
    createStep(PostId::Prezident);
    EXPECT_TRUE(boxes.take().empty());
    typeInto(field(PostId::Prezident, 1), "Ақжол");
    createStep(PostId::Prezident);
    EXPECT_EQ(boxes.take(), std::vector<QString>{refusal("Ақжол", 1, "«қ» (U+049B)")});
    test::closeBox(&page(1));
    expectStoredLists(1, {{"Иванов Иван", "Улан Касым", "Ван Вэй"}}, std::nullopt);
}

// The create step changes no count: the ballot goes on counting on the list it shows until the
// page's close stores the new list, which zeroes that post's counts alone, in the file and on the
// ballot at once.
TEST_P(CreateStep, ChangesNoCountTheCloseZeroesOnlyItsOwnPosts) {
    const TallyList stored{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const TallyList zero{};
    for (const ElectionPage p : kPages)
        putCounts(pageNumber(p), stored, stored);
    // The ballot's own copy of the counts: on the server a kiosk's login reads them once the polls
    // are closed.
    election.setPolls(session.dir(), true);

    for (const PostId post : {PostId::Prezident, PostId::MinObr, PostId::Mculture, PostId::Fculture,
                              PostId::Obp, PostId::Kraeved}) {
        SCOPED_TRACE(postInfo(post).setupCreateButton);
        session.restart();
        const PostInfo& info = postInfo(post);
        const int n = pageNumber(info.page);
        const std::string folder = test::listFolder(session.dir().folder());
        BallotPage& ballot = session.kiosk().ballotPage(info.page);
        ASSERT_EQ(ballot.tallies()[sideIndex(info.side)], stored);

        showPage(pageOf(post));
        countStep(post, "2");
        createStep(post);
        EXPECT_EQ(ballot.tallies()[sideIndex(info.side)], stored);
        EXPECT_EQ(storedCounts(n), test::pageCounts(stored, stored));
        EXPECT_EQ(test::listFolder(session.dir().folder()), folder) << "nothing written yet";

        test::closeBox(&page(pageOf(post)));
        EXPECT_EQ(ballot.tallies()[sideIndex(info.side)], zero);
        EXPECT_EQ(ballot.tallies()[1 - sideIndex(info.side)], stored);
        const bool left = info.side == Side::Left;
        EXPECT_EQ(storedCounts(n), test::pageCounts(left ? zero : stored, left ? stored : zero));
        for (const ElectionPage other : kPages) {
            if (other == info.page)
                continue;
            for (const Side side : kSides)
                EXPECT_EQ(session.kiosk().ballotPage(other).tallies()[sideIndex(side)], stored);
        }
        // The next run starts from the counts stored before.
        putCounts(n, stored, stored);
        std::remove(candidatePath(pageOf(post)).c_str());
    }
    EXPECT_TRUE(boxes.take().empty());
}

URNA_ON_BOTH_STORES(CreateStep);

}  // namespace
}  // namespace urna
