// The results image while the polls are open: the counts are the signed-in operator's only, since
// a pupil who saw them before and after a classmate's turn would see how the classmate voted.
#include "results/results_fixture.h"

namespace urna {
namespace {

using test::click;
using test::named;
using test::shown;

class ResultsBeforeTheClose : public test::ResultsTest {
protected:
    void SetUp() override {
        putLists(ElectionPage::Page1, {"Антонов", "Борисова"}, {"Дёмин"});
        putCounts(ElectionPage::Page1, {"3", "1"}, {"2"});
        setPolls(false);
        allowOperator();
    }
    bool resultsShown() {
        for (const ElectionPage page : kPages) {
            if (kiosk().resultsPage(page).isVisible())
                return true;
        }
        return false;
    }
};

TEST_P(ResultsBeforeTheClose, AnyoneButTheOperatorGetsTheBoxAndNoPage) {
    clickResultsImage();
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].kind, BoxKind::Plain);
    EXPECT_EQ(boxes().take(),
              std::vector<QString>{"Итоги будут видны после окончания голосования."});
    EXPECT_FALSE(resultsShown());

    // A failed sign-in is no operator's.
    test::signInOnMainWindow(kiosk(), test::kTestOperatorLogin, "wrong");
    clickResultsImage();
    EXPECT_EQ(boxes().take().size(), 1u);
    EXPECT_FALSE(resultsShown());
}

TEST_P(ResultsBeforeTheClose, TheOperatorSeesTheCountsUntilTheSessionEnds) {
    test::signInOnMainWindow(kiosk(), test::kTestOperatorLogin,
                             QString::fromUtf8(test::kTestOperatorPassword));
    clickResultsImage();
    EXPECT_TRUE(boxes().take().empty());
    ASSERT_TRUE(kiosk().ResultForm1->isVisible());
    EXPECT_EQ(counts(ElectionPage::Page1, Side::Left).mid(0, 2), (QStringList{"3", "1"}));
    EXPECT_EQ(counts(ElectionPage::Page1, Side::Right).mid(0, 1), QStringList{"2"});

    // Voting starts: the next pupil finds no results page open, and none opens for them.
    kiosk().Index->Show();
    click(named<QWidget>(kiosk().Index, "InZorviPic"));
    EXPECT_FALSE(resultsShown());
    kiosk().Index->Show();
    clickResultsImage();
    EXPECT_EQ(boxes().take().size(), 1u);
    EXPECT_FALSE(resultsShown());
}

TEST_P(ResultsBeforeTheClose, AfterTheCloseEveryoneSeesThem) {
    setPolls(true);
    clickResultsImage();
    EXPECT_TRUE(boxes().take().empty());
    ASSERT_TRUE(kiosk().ResultForm1->isVisible());
    EXPECT_EQ(counts(ElectionPage::Page1, Side::Left).mid(0, 2), (QStringList{"3", "1"}));

    // Voting starts with the polls closed: the results stay for everyone.
    kiosk().Index->Show();
    click(named<QWidget>(kiosk().Index, "InZorviPic"));
    kiosk().Index->Show();
    clickResultsImage();
    EXPECT_TRUE(boxes().take().empty());
    EXPECT_TRUE(kiosk().ResultForm1->isVisible());
}

URNA_ON_BOTH_STORES(ResultsBeforeTheClose);

}  // namespace
}  // namespace urna
