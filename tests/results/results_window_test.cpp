// The results pages as windows: their look before any activation, and the way through them with
// the buttons, Enter and the close box.
#include <QFrame>
#include <QPushButton>

#include "results_fixture.h"
#include "ui/look.h"

namespace urna::test {
namespace {

using ResultsWindow = ResultsTest;

// Each window's visibility must equal its being the main window, so the answer is false both when
// another window is open and when the main window itself is hidden.
bool onlyMainWindowVisible(Kiosk& kiosk) {
    for (Form* window : kiosk.windows()) {
        if (window->isVisible() != (window == kiosk.Index))
            return false;
    }
    return true;
}

// Nothing is stored and no page is shown, so the labels still carry the texts they were built
// with. The table holds what differs between the pages; the checks in the loop hold for all three.
TEST_P(ResultsWindow, LaysOutTitlesSlotGridAndButton) {
    const struct {
        ElectionPage page;
        const char* window;
        const char* panel;
        QFrame::Shadow panelShadow;
        QPoint position;
        const char* button;
        const char* caption;
        QRect buttonRect;
    } pages[] = {
        {ElectionPage::Page1,
         "ResultForm1",
         "ResBackPanel1",
         QFrame::Plain,
         {200, 116},
         "ResNextBtn1",
         "Далее",
         {456, 312, 75, 25}},
        {ElectionPage::Page2,
         "ResultForm2",
         "ResBackPanel2",
         QFrame::Plain,
         {193, 112},
         "ResNextBtn2",
         "Далее",
         {456, 312, 75, 25}},
        {ElectionPage::Page3,
         "ResultForm3",
         "ResBackPanel3",
         QFrame::Raised,
         {186, 118},
         "ResNextBtn3",
         "Закончить",
         {440, 304, 89, 25}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.window);
        QWidget* window = session().window(p.window);
        // The lookup by name and the lookup by page must lead to the same object, as the rest of
        // the test uses both.
        EXPECT_EQ(window, &kiosk().resultsPage(p.page));
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), "Результаты");
        EXPECT_EQ(window->pos(), p.position);
        EXPECT_EQ(window->size(), QSize(536, 341));

        auto* panel = named<QFrame>(window, p.panel);
        EXPECT_EQ(panel->geometry(), QRect(0, 0, 536, 341));
        EXPECT_EQ(panel->frameShadow(), p.panelShadow);
        EXPECT_EQ(panel->palette().color(QPalette::Window), kBlack);

        auto* button = named<QPushButton>(window, p.button);
        EXPECT_EQ(button->text(), p.caption);
        EXPECT_EQ(button->geometry(), p.buttonRect);
        // A default button is what lets Enter work for the whole page; EnterPressesThePageButton
        // relies on it.
        EXPECT_TRUE(button->isDefault());
        EXPECT_EQ(button->palette().color(QPalette::ButtonText), kBlack);

        for (const Side side : kSides) {
            const PostInfo& post = postInfo(postAt(p.page, side));
            const int left = side == Side::Left ? 16 : 304;
            const int countLeft = side == Side::Left ? 192 : 472;
            QLabel* title = label(p.page, post.resultsTitleLabel);
            EXPECT_EQ(title->text(), QString::fromUtf8(post.resultsTitleCaption));
            EXPECT_EQ(title->pos(), QPoint(left, 16));
            EXPECT_TRUE(title->font().bold());
            EXPECT_EQ(title->palette().color(QPalette::WindowText), kLime);
            // These are placeholders, replaced when a page becomes active. Finding them here shows
            // that building the kiosk does not activate the results pages.
            EXPECT_EQ(names(p.page, side), QStringList(10, "кандидат"));
            EXPECT_EQ(counts(p.page, side), QStringList(10, "голосов"));
            EXPECT_EQ(rows(p.page, side), kAllShown);
            for (int slot = 1; slot <= kSlotCount; ++slot) {
                QLabel* name = label(p.page, slotName(post.resultsNamePrefix, slot));
                QLabel* count = label(p.page, slotName(post.resultsCountPrefix, slot));
                // Rows are 16 pixels apart below the title at 16: slot 1 lies at 32 and slot 10 at
                // 32 + 16 * 9 = 176.
                const int top = 32 + 16 * (slot - 1);
                EXPECT_EQ(name->pos(), QPoint(left, top));
                EXPECT_EQ(count->pos(), QPoint(countLeft, top));
                EXPECT_EQ(count->font().pixelSize(), 11);
                EXPECT_FALSE(count->font().bold());
                EXPECT_EQ(name->palette().color(QPalette::WindowText), kLime);
            }
        }
    }
}

// The fixture has closed the polls, so the results image opens page 1 without a sign-in. Each
// button must hide its own page as it opens the next, and the last one leaves the main window
// alone.
TEST_P(ResultsWindow, ButtonsLeadThroughThePagesAndFinishAtTheMainWindow) {
    clickResultsImage();
    EXPECT_TRUE(kiosk().ResultForm1->isVisible());
    click(named<QPushButton>(kiosk().ResultForm1, "ResNextBtn1"));
    EXPECT_FALSE(kiosk().ResultForm1->isVisible());
    EXPECT_TRUE(kiosk().ResultForm2->isVisible());
    // Nothing was stored, so an activated page shows 0, while one merely made visible would still
    // show the placeholder "голосов".
    EXPECT_EQ(counts(ElectionPage::Page2, Side::Left)[0], "0") << "page 2 was activated";
    click(named<QPushButton>(kiosk().ResultForm2, "ResNextBtn2"));
    EXPECT_FALSE(kiosk().ResultForm2->isVisible());
    EXPECT_TRUE(kiosk().ResultForm3->isVisible());
    EXPECT_EQ(counts(ElectionPage::Page3, Side::Right)[9], "0") << "page 3 was activated";
    click(named<QPushButton>(kiosk().ResultForm3, "ResNextBtn3"));
    EXPECT_TRUE(onlyMainWindowVisible(kiosk()));
    EXPECT_TRUE(boxes().boxes().empty());
}

// Enter goes to the control that has the page's focus.
void pressEnterOnPage(Form& page) {
    // A page without a focused control fails here, before a null pointer reaches pressEnter.
    ASSERT_NE(page.focusWidget(), nullptr);
    pressEnter(page.focusWidget());
}

// The test sets no focus itself, so each page must have given it to a control of its own by the
// time it is shown. Enter then has to do the same as a click on the page's button, up to the
// return to the main window.
TEST_P(ResultsWindow, EnterPressesThePageButton) {
    clickResultsImage();
    pressEnterOnPage(*kiosk().ResultForm1);
    EXPECT_FALSE(kiosk().ResultForm1->isVisible());
    EXPECT_TRUE(kiosk().ResultForm2->isVisible());
    pressEnterOnPage(*kiosk().ResultForm2);
    EXPECT_FALSE(kiosk().ResultForm2->isVisible());
    EXPECT_TRUE(kiosk().ResultForm3->isVisible());
    pressEnterOnPage(*kiosk().ResultForm3);
    EXPECT_TRUE(onlyMainWindowVisible(kiosk()));
}

// Each page is shown directly and closed before the next one. The checks after the loop make sure
// that closing left no other page open, kept the main window up and raised no box.
TEST_P(ResultsWindow, CloseBoxOnlyHidesThePage) {
    for (const ElectionPage page : kPages) {
        ResultsPage& window = kiosk().resultsPage(page);
        window.Show();
        closeBox(&window);
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_TRUE(onlyMainWindowVisible(kiosk()));
    EXPECT_TRUE(boxes().boxes().empty());
}

// TEST_P cases run only for the parameters a suite is instantiated with; here each one runs on
// both stores.
URNA_ON_BOTH_STORES(ResultsWindow);

}  // namespace
}  // namespace urna::test
