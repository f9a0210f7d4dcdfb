// The count step: converting the count, creating the editor fields, revealing the editor.
#include "setup/setup_fixture.h"

namespace urna {
namespace {

using test::shown;
using test::typeInto;

// Types counts into the setup pages' count fields, presses the OK button beside them and checks
// the outcome: message boxes, editor fields and the controls revealed. Every test starts on a
// fresh kiosk, but within one test a page keeps the fields it was given, so the loops give each
// case a post of its own. boxes.take() hands out the texts gathered so far and empties the
// recorder, so a call covers the steps since the call before it.
class CountStep : public test::Setup {
protected:
    // The control the count step reveals besides the create button.
    QWidget* revealed(PostId post) {
        // The Mculture panel itself starts hidden while its label's own flag is visible; for the
        // other five posts the panel is open and its label hidden. This picks the control whose
        // flag the count step must change.
        const PostInfo& info = postInfo(post);
        return control(post,
                       post == PostId::Mculture ? info.setupEditorPanel : info.setupPanelLabel);
    }
};

TEST_P(CountStep, ACountThatIsNoWholeNumberIsReportedAndCreatesNothing) {
    struct Case {
        PostId post;
        std::optional<QString> typed;  // none: the field keeps its initial text
        QString box;
    };
    // Blanks after or between the digits are refused, though blanks before them are taken.
    // 4294967296 is 2^32: a conversion that wrapped at 32 bits would yield 0 and reveal the editor
    // without a box.
    const Case cases[] = {
        {PostId::Prezident, {}, "'Кол - во кандидатов' is not a valid integer value."},
        {PostId::Fculture, {}, "'Кол -- во кандидатов' is not a valid integer value."},
        {PostId::Obp, "4 ", "'4 ' is not a valid integer value."},
        {PostId::Mculture, "", "'' is not a valid integer value."},
        {PostId::Kraeved, "2 3", "'2 3' is not a valid integer value."},
        {PostId::MinObr, "4294967296", "'4294967296' is not a valid integer value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(postInfo(c.post).setupCountEdit);
        showPage(pageOf(c.post));
        // With nothing typed, the button is pressed on the field's initial text; countStep() would
        // overwrite it.
        if (c.typed)
            test::typeInto(countField(c.post), *c.typed);
        pressCountButton(c.post);
        EXPECT_EQ(boxes.take(), std::vector<QString>{c.box});
        EXPECT_EQ(fieldCount(c.post), 0);
        EXPECT_FALSE(shown(revealed(c.post)));
        EXPECT_FALSE(shown(createButton(c.post)));

        // Nothing was left behind: a count that converts works as on a fresh page.
        countStep(c.post, "2");
        EXPECT_TRUE(boxes.take().empty());
        EXPECT_EQ(fieldCount(c.post), 2);
        EXPECT_TRUE(shown(revealed(c.post)));
    }
}

TEST_P(CountStep, CreatesTheFieldsOneBelowTheOtherInTheEditorPanel) {
    showPage(1);
    countStep(PostId::Prezident, "3");
    EXPECT_TRUE(boxes.take().empty());
    ASSERT_EQ(fieldCount(PostId::Prezident), 3);
    QWidget* panel = control(1, "OpPrezPanel");
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        QLineEdit* edit = field(PostId::Prezident, n);
        EXPECT_EQ(edit->parentWidget(), panel);
        // Rows are 16 pixels apart and 15 high, which leaves a one-pixel gap: n = 1 gives y = 26,
        // n = 3 gives 58.
        EXPECT_EQ(edit->geometry(), QRect(0, 10 + 16 * n, 150, 15));
        EXPECT_EQ(edit->text(), "none");
        EXPECT_TRUE(shown(edit));
        EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0, 0, 0));
        EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(0, 255, 0));
        EXPECT_EQ(edit->font().pixelSize(), 11);
    }
    EXPECT_EQ(field(PostId::Prezident, 1)->y(), 26);
    EXPECT_EQ(field(PostId::Prezident, 3)->y(), 58);
    EXPECT_TRUE(shown(control(1, "OpPrezPanelLabel")));
    EXPECT_TRUE(shown(createButton(PostId::Prezident)));
    EXPECT_EQ(titleLabel(PostId::Prezident)->text(), "Президент:");
    EXPECT_EQ(fieldCount(PostId::MinObr), 0);
    EXPECT_FALSE(shown(control(1, "OpMobrPanelLabel")));
    EXPECT_FALSE(shown(createButton(PostId::MinObr)));
}

TEST_P(CountStep, BlanksBeforeTheNumberAreTaken) {
    showPage(3);
    countStep(PostId::Kraeved, "  4");
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_EQ(fieldCount(PostId::Kraeved), 4);
}

TEST_P(CountStep, OnPage2TheLeftEditorPanelAppearsWithItsHeading) {
    showPage(2);
    QWidget* panel = control(2, "OpMculturePanel");
    QWidget* heading = control(2, "OpMculturePanelLabel");
    EXPECT_FALSE(shown(panel));
    // The heading's own flag is visible from the start, so it is hidden only through its panel and
    // appears with it.
    EXPECT_FALSE(shown(heading));
    countStep(PostId::Mculture, "2");
    EXPECT_TRUE(shown(panel));
    EXPECT_TRUE(shown(heading));
    EXPECT_TRUE(shown(field(PostId::Mculture, 2)));
    EXPECT_TRUE(shown(createButton(PostId::Mculture)));
    EXPECT_EQ(field(PostId::Mculture, 1)->objectName(), "MinCulture1");
}

TEST_P(CountStep, ASecondCountStepMeetsTheFirstFieldAndStops) {
    for (const PostId post : {PostId::Prezident, PostId::Obp}) {
        const QString first = utf8(slotName(postInfo(post).setupFieldPrefix, 1));
        SCOPED_TRACE(first.toStdString());
        showPage(pageOf(post));
        countStep(post, "3");
        typeInto(field(post, 2), "Петров");
        // The name of field 1 is taken, so the step stops there: fields 4 and 5 are not made
        // either, and the text typed into field 2 survives.
        countStep(post, "5");
        EXPECT_EQ(boxes.take(),
                  std::vector<QString>{"A component named " + first + " already exists."});
        EXPECT_EQ(fieldCount(post), 3);
        EXPECT_EQ(field(post, 2)->text(), "Петров");
        countStep(post, "0");  // creates nothing, so meets nothing
        EXPECT_TRUE(boxes.take().empty());
        EXPECT_EQ(fieldCount(post), 3);
    }
}

TEST_P(CountStep, ZeroOrANegativeCountCreatesNoFieldButRevealsTheEditor) {
    // The last value is the lowest 32-bit integer: it still converts, so no box appears and the
    // editor opens without a field.
    const std::pair<PostId, QString> cases[] = {
        {PostId::Prezident, "0"}, {PostId::Mculture, "-3"}, {PostId::Kraeved, "-2147483648"}};
    for (const auto& [post, count] : cases) {
        SCOPED_TRACE(count.toStdString());
        showPage(pageOf(post));
        countStep(post, count);
        EXPECT_TRUE(boxes.take().empty());
        EXPECT_EQ(fieldCount(post), 0);
        EXPECT_TRUE(shown(revealed(post)));
        EXPECT_TRUE(shown(createButton(post)));
    }
}

TEST_P(CountStep, CountsAboveTheBoundAreRefused) {
    showPage(1);
    // The bound is tested from both sides on one page: 100 is refused before any field or control
    // appears, and that refusal must not spoil the 99 that follows.
    countStep(PostId::Prezident, "100");
    EXPECT_EQ(boxes.take(), std::vector<QString>{"Слишком много кандидатов: не больше 99."});
    EXPECT_EQ(fieldCount(PostId::Prezident), 0);
    EXPECT_FALSE(shown(control(1, "OpPrezPanelLabel")));
    EXPECT_FALSE(shown(createButton(PostId::Prezident)));

    countStep(PostId::Prezident, "99");
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_EQ(fieldCount(PostId::Prezident), 99);
    // This is y = 1594, far below the panel's 233 pixels of height: the step creates fields
    // whether or not they fit.
    EXPECT_EQ(field(PostId::Prezident, 99)->y(), 16 * 99 + 10);
    EXPECT_TRUE(shown(createButton(PostId::Prezident)));
}

URNA_ON_BOTH_STORES(CountStep);

}  // namespace
}  // namespace urna
