// What a setup page's close stores, and the way through the pages: "Далее", the close box,
// "Завершить", and a file that cannot be written.
#include <QRadioButton>

#include "setup/setup_fixture.h"

namespace urna {
namespace {

using test::section;
using test::shown;
using test::unableToWrite;

// The tests drive the setup pages as an operator would: a page is shown, lists are made for some
// of its posts, and the page is left by its button, its close box or the end of the program. They
// then compare the candidate files, the message boxes and which pages are visible. The stored
// lists are checked per page as a pair, one for each of its two posts, and nullopt stands for a
// post that never had a list stored.
class StoreLists : public test::Setup {
protected:
    void pressBottomButton(int n, const char* name) { test::click(control(n, name)); }
};

// A read-only candidate file is the kiosk folder's own way for a store to fail.
class StoreListsOnAFolderThatFails : public StoreLists {};

TEST_P(StoreLists, NextOnPage1StoresBothListsInOrderAndShowsPage2WhereItWasDesigned) {
    showPage(1);
    // Made in the reverse of the order expected below, so the stored order cannot simply follow
    // the order of creation.
    makeList(PostId::MinObr, {"Петров Пётр"});
    makeList(PostId::Prezident, {"Иванов Иван", "Сидорова Анна"});
    pressBottomButton(1, "OpNextBtn1");
    EXPECT_TRUE(boxes.take().empty());
    expectStoredLists(1, {{"Иванов Иван", "Сидорова Анна"}}, {{"Петров Пётр"}});
    EXPECT_FALSE(page(1).isVisible());
    EXPECT_TRUE(page(2).isVisible());
    EXPECT_EQ(page(2).pos(), QPoint(193, 108));
}

TEST_P(StoreLists, TheCloseBoxOfPage2StoresItsOwnSectionNamesAndShowsNoOtherPage) {
    showPage(2);
    makeList(PostId::Mculture, {"Орлова"});
    // The blank last name is not expected back: two slots are made, one name is stored.
    makeList(PostId::Fculture, {"Быстров", ""});
    test::closeBox(&page(2));
    expectStoredLists(2, {{"Орлова"}}, {{"Быстров"}});
    EXPECT_FALSE(page(2).isVisible());
    EXPECT_FALSE(page(3).isVisible());
    EXPECT_FALSE(page(1).isVisible());
}

TEST_P(StoreLists, APostWithoutACreateStepKeepsWhatTheFileHolds) {
    putLists(1, {{"Прежний"}}, {{"Старый"}});
    showPage(1);
    test::closeBox(&page(1));
    // No list was made on this visit, so a close that wrote out the page's state regardless would
    // lose both names here.
    expectStoredLists(1, {{"Прежний"}}, {{"Старый"}});

    showPage(1);
    countStep(PostId::Prezident, "2");  // fields alone fill nothing
    makeList(PostId::MinObr, {"Новый"});
    test::closeBox(&page(1));
    // The choice is made per post, not per page: MinObr is replaced while Prezident, in the same
    // file, keeps its old list.
    expectStoredLists(1, {{"Прежний"}}, {{"Новый"}});
    expectStoredLists(2, std::nullopt, std::nullopt);
}

TEST_P(StoreLists, FinishStoresEveryOpenPageAndAStoredListIsNotStoredAgain) {
    showPage(1);
    makeList(PostId::Prezident, {"Иванов"});
    pressBottomButton(1, "OpNextBtn1");
    makeList(PostId::Fculture, {"Быстров"});
    pressBottomButton(2, "OpNextBtn2");
    EXPECT_TRUE(page(3).isVisible());
    EXPECT_EQ(page(3).pos(), QPoint(261, 140));
    showPage(1);  // the settings image, while page 3 is open
    makeList(PostId::MinObr, {"Петров"});
    makeList(PostId::Kraeved, {"Краев", "Лесной"});
    // Pages 1 and 3 are both open with a new list each, so this one click has to store MinObr from
    // page 1 as well as Kraeved from its own page.
    pressBottomButton(3, "OpShutDownBtn");

    EXPECT_TRUE(boxes.take().empty());
    expectStoredLists(1, {{"Иванов"}}, {{"Петров"}});
    expectStoredLists(2, std::nullopt, {{"Быстров"}});
    expectStoredLists(3, std::nullopt, {{"Краев", "Лесной"}});
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(page(n).isVisible()) << n;

    // Page 1 comes back as it was left; its lists are stored, so its close stores nothing (not
    // even over a list stored since).
    putLists(1, {{"Другой"}}, {{"Другая"}});
    showPage(1);
    EXPECT_EQ(field(PostId::Prezident, 1)->text(), "Иванов");
    EXPECT_EQ(titleLabel(PostId::Prezident)->text(), "Голосование создано...");
    EXPECT_TRUE(shown(createButton(PostId::Prezident)));
    pressBottomButton(1, "OpNextBtn1");
    // The page still shows "Иванов", but the file keeps "Другой": what a page displays is not by
    // itself a reason to store it.
    expectStoredLists(1, {{"Другой"}}, {{"Другая"}});
    EXPECT_TRUE(page(2).isVisible());
    test::closeBox(&page(2));
    // A new "Создать" makes a new list again, and only that one is stored.
    showPage(1);
    // The fields still hold "Иванов", so the create step alone is enough to make the list again.
    createStep(PostId::Prezident);
    pressBottomButton(1, "OpNextBtn1");
    expectStoredLists(1, {{"Иванов"}}, {{"Другая"}});
    EXPECT_TRUE(boxes.take().empty());
}

TEST_P(StoreListsOnAFolderThatFails, AReadOnlyCandidateFileKeepsThePageOpen) {
    const std::string earlier = section("Prezident", {"Прежний"});
    test::writeFileBytes(candidatePath(1), earlier);
    makeReadOnly(candidatePath(1));
    showPage(1);
    makeList(PostId::Prezident, {"Новый"});
    pressBottomButton(1, "OpNextBtn1");
    EXPECT_EQ(boxes.take(), std::vector<QString>{utf8(unableToWrite(candidatePath(1)))});
    EXPECT_TRUE(page(1).isVisible());
    EXPECT_FALSE(page(2).isVisible());
    // The whole file is compared, so a partly written list would show up too.
    EXPECT_EQ(candidateFile(1), earlier);
}

TEST_P(StoreListsOnAFolderThatFails, AFailingPageStopsFinishBeforeTheNext) {
    showPage(1);
    makeList(PostId::MinObr, {"Петров"});
    pressBottomButton(1, "OpNextBtn1");
    // Page 2 has no new list; this only leads on to page 3.
    pressBottomButton(2, "OpNextBtn2");
    showPage(1);
    makeList(PostId::Prezident, {"Новиков"});
    // Locked only now, because the first pass through page 1 had to store "Петров".
    makeReadOnly(candidatePath(1));
    makeList(PostId::Obp, {"Строгий"});
    pressBottomButton(3, "OpShutDownBtn");

    EXPECT_EQ(boxes.take(), std::vector<QString>{utf8(unableToWrite(candidatePath(1)))});
    EXPECT_EQ(candidateFile(1), section("MinObr", {"Петров"}));
    // Page 1 fails first, so the new Obp list of page 3 must not have reached its file.
    EXPECT_FALSE(test::fileExists(candidatePath(3)));
    EXPECT_TRUE(page(1).isVisible());
    EXPECT_TRUE(page(3).isVisible());
}

TEST_P(StoreLists, EndingTheProgramStoresTheOpenPage) {
    showPage(3);
    makeList(PostId::Obp, {"Строгий"});
    // No button or close box is used, so ending the program has to store the list itself.
    EXPECT_TRUE(session.kiosk().end());
    expectStoredLists(3, {{"Строгий"}}, std::nullopt);
}

TEST_P(StoreLists, AStoredListReachesTheBallotAfterARestart) {
    showPage(1);
    // A blank between two names keeps its place: "Петров Пётр" stays in slot 3 and slot 2 is
    // hidden.
    makeList(PostId::Prezident, {"Иванов Иван", "", "Петров Пётр"});
    test::closeBox(&page(1));
    session.restart();
    QWidget* ballot = session.window("VoteForm1");
    const std::vector<std::pair<QString, bool>> expected = {
        {"Иванов Иван", true}, {"#", false}, {"Петров Пётр", true}};
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        auto* radio = test::named<QRadioButton>(ballot, "VFPrRB" + QString::number(slot));
        // Slot 2 takes expected[1], a hidden "#"; slots from 4 on are past the list and must look
        // the same.
        const auto [text, visible] =
            slot <= 3 ? expected[slot - 1] : std::pair{QString("#"), false};
        EXPECT_EQ(radio->text(), text);
        // isHidden reports the button's own state, whereas isVisible would be false for every
        // button while the ballot window is not shown.
        EXPECT_EQ(!radio->isHidden(), visible);
    }
    EXPECT_TRUE(boxes.take().empty());
}

URNA_ON_BOTH_STORES(StoreLists);
// GoogleTest instantiates parameterised tests by suite name, so the derived fixture needs a line
// of its own.
URNA_ON_THE_FOLDER(StoreListsOnAFolderThatFails);

}  // namespace
}  // namespace urna
