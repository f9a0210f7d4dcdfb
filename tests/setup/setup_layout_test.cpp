// The three setup pages as the operator first sees them: controls, places, looks, creation and
// tab order, and the keyboard.
#include <QApplication>
#include <QTest>

#include "setup/setup_fixture.h"

namespace urna {
namespace {

using test::shown;
using test::typeInto;

// Holds the expected look of the three setup pages as a table, compares the live widgets with it,
// then drives the pages by keyboard. The first test walks kLayouts before any page is shown, and a
// control's Kind selects the parent, colours, font and flags expected of it. The later tests open
// the pages first, to check window position, tab stops and the Enter key. Fields made by the count
// step are not in the table; the keyboard tests create them as they need them.
enum class Kind { BackPanel, TitleLabel, PanelLabel, CountField, EditorPanel, OkButton, AllButton };

struct Control {
    const char* name;
    Kind kind;
    QRect place;       // labels size themselves to their captions: only the corner counts
    const char* text;  // caption or text; nullptr for panels
    bool visible;      // as set at creation
};

struct PageLayout {
    int page;
    const char* caption;
    // The order matters beyond the creation check: the back panel must come first, as controls[0]
    // is taken for it, and a PanelLabel must follow its own EditorPanel with no other EditorPanel
    // between, as the last one met is taken for its parent.
    std::vector<Control> controls;  // in creation order
};

// Texts are compared character for character: OpFcultureEdit has two hyphens where the other count
// fields have one, and the count step quotes that text in its message. OpMculturePanel is hidden
// and its label is not; for the other five editor panels it is the other way round. On page 3 both
// count rows are created before the first editor panel.
const PageLayout kLayouts[] = {
    {1,
     "Настройки",
     {
         {"OpBackPanel1", Kind::BackPanel, {0, 0, 536, 348}, nullptr, true},
         {"OpPrezTitleLabel", Kind::TitleLabel, {8, 8, 100, 20}, "Президент:", true},
         {"OpMobrTitleLabel", Kind::TitleLabel, {296, 8, 196, 20}, "Министр Образования:", true},
         {"OpPrezEdit", Kind::CountField, {8, 40, 121, 21}, "Кол - во кандидатов", true},
         {"OpPrezEditBtn", Kind::OkButton, {136, 38, 49, 27}, "OK", true},
         {"OpPrezPanel", Kind::EditorPanel, {8, 64, 175, 233}, nullptr, true},
         {"OpPrezPanelLabel", Kind::PanelLabel, {0, 0, 125, 13}, "На пост президента:", false},
         {"OpCreatePrezVoteBtn", Kind::OkButton, {56, 304, 81, 25}, "Создать", false},
         {"OpMobrEdit", Kind::CountField, {296, 40, 121, 21}, "Кол - во кандидатов", true},
         {"OpMobrEditBtn", Kind::OkButton, {424, 38, 49, 25}, "OK", true},
         {"OpMobrPanel", Kind::EditorPanel, {296, 64, 195, 233}, nullptr, true},
         {"OpMobrPanelLabel",
          Kind::PanelLabel,
          {0, 0, 194, 13},
          "На пост министра образования:",
          false},
         {"OpCreateMobrVoteBtn", Kind::OkButton, {416, 304, 75, 25}, "Создать", false},
         {"OpNextBtn1", Kind::AllButton, {248, 304, 97, 25}, "Далее", true},
     }},
    {2,
     "Настройки",
     {
         {"OpBackPanel2", Kind::BackPanel, {0, 0, 537, 342}, nullptr, true},
         {"OpMcultureTitleLabel", Kind::TitleLabel, {8, 8, 164, 20}, "Министр Культуры:", true},
         {"OpFcultureTitleLabel",
          Kind::TitleLabel,
          {264, 8, 203, 20},
          "Министр Физ-культуры:",
          true},
         {"OpMCultureEdit", Kind::CountField, {8, 40, 121, 21}, "Кол - во кандидатов", true},
         {"OpMCultureEditBtn", Kind::OkButton, {136, 38, 49, 27}, "OK", true},
         {"OpMculturePanel", Kind::EditorPanel, {8, 72, 175, 233}, nullptr, false},
         {"OpMculturePanelLabel",
          Kind::PanelLabel,
          {0, 0, 172, 13},
          "На пост министра культуры:",
          true},
         {"OpCreateMcultureVoteBtn", Kind::OkButton, {56, 312, 81, 25}, "Создать", false},
         {"OpFcultureEdit", Kind::CountField, {264, 40, 121, 21}, "Кол -- во кандидатов", true},
         {"OpFcultureEditBtn", Kind::OkButton, {392, 38, 49, 27}, "OK", true},
         {"OpFculturePanel", Kind::EditorPanel, {264, 72, 195, 233}, nullptr, true},
         {"OpFculturePanelLabel",
          Kind::PanelLabel,
          {0, 0, 195, 13},
          "На пост министра физкультуры:",
          false},
         {"OpCreateFCultureVoteBtn", Kind::OkButton, {416, 312, 81, 25}, "Создать", false},
         {"OpNextBtn2", Kind::AllButton, {248, 312, 97, 25}, "Далее", true},
     }},
    {3,
     "Настройки",
     {
         {"OpBackPanel3", Kind::BackPanel, {0, 0, 530, 348}, nullptr, true},
         {"OpObpTitleLabel", Kind::TitleLabel, {8, 8, 209, 20}, "Председатель порядка:", true},
         {"OpKraevedTitleLabel", Kind::TitleLabel, {264, 8, 195, 20}, "Министр краеведения:", true},
         {"OpObpEdit", Kind::CountField, {8, 40, 121, 21}, "Кол - во кандидатов", true},
         {"OpObpEditBtn", Kind::OkButton, {136, 38, 49, 27}, "OK", true},
         {"OpKraevedEdit", Kind::CountField, {264, 40, 121, 21}, "Кол - во кандидатов", true},
         {"OpKraevedEditBtn", Kind::OkButton, {392, 38, 49, 27}, "OK", true},
         {"OpObpPanel", Kind::EditorPanel, {8, 72, 193, 233}, nullptr, true},
         {"OpObpPanelLabel",
          Kind::PanelLabel,
          {0, 0, 192, 13},
          "На пост председателя порядка:",
          false},
         {"OpKraevedPanel", Kind::EditorPanel, {264, 72, 193, 233}, nullptr, true},
         {"OpKraevedPanelLabel",
          Kind::PanelLabel,
          {0, 0, 187, 13},
          "На пост министра краеведния:",
          false},
         {"OpCreateObpVoteBtn", Kind::OkButton, {72, 312, 81, 25}, "Создать", false},
         {"OpCreateKraevedVoteBtn", Kind::OkButton, {392, 312, 81, 25}, "Создать", false},
         {"OpShutDownBtn", Kind::AllButton, {200, 312, 161, 25}, "Завершить", true},
     }},
};

const QColor kLimeText(0, 255, 0);
const QColor kBlackColour(0, 0, 0);

class SetupLayout : public test::Setup {};

TEST_P(SetupLayout, EveryControlIsInItsPlaceWithItsLookInCreationOrder) {
    for (const PageLayout& layout : kLayouts) {
        SetupPage& form = page(layout.page);
        SCOPED_TRACE(form.objectName().toStdString());
        EXPECT_EQ(form.windowTitle(), layout.caption);
        EXPECT_FALSE(form.isVisible());
        std::vector<QString> order;
        // The whole list is compared, so an extra, absent or misplaced control fails here. A
        // control added to a page needs its entry at the same position in kLayouts.
        for (QWidget* component : form.components())
            order.push_back(component->objectName());
        std::vector<QString> expectedOrder;
        for (const Control& c : layout.controls)
            expectedOrder.push_back(c.name);
        EXPECT_EQ(order, expectedOrder);

        QWidget* back = control(layout.page, layout.controls[0].name);
        EXPECT_EQ(back->parentWidget(), &form);
        EXPECT_EQ(back->geometry(), form.rect()) << "the background fills the client area";
        QWidget* editorPanel = nullptr;
        for (const Control& c : layout.controls) {
            SCOPED_TRACE(c.name);
            QWidget* widget = control(layout.page, c.name);
            // isHidden() reads the widget's own flag; isVisible() would be false for all of them,
            // since the form has not been shown.
            EXPECT_EQ(!widget->isHidden(), c.visible);
            if (c.kind == Kind::EditorPanel)
                editorPanel = widget;
            if (c.kind != Kind::BackPanel) {
                // Panel labels are children of their editor panel, so their {0, 0} corner in the
                // table is relative to that panel; the other controls lie directly on the back
                // panel.
                EXPECT_EQ(widget->parentWidget(), c.kind == Kind::PanelLabel ? editorPanel : back);
            }
            switch (c.kind) {
                case Kind::BackPanel:
                case Kind::EditorPanel:
                    EXPECT_EQ(widget->geometry(), c.place);
                    EXPECT_EQ(widget->palette().color(QPalette::Window), kBlackColour);
                    // A plain child widget does not fill itself with its Window colour unless told
                    // to, so the palette alone would not make the panel black.
                    EXPECT_TRUE(widget->autoFillBackground());
                    EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
                    break;
                case Kind::TitleLabel:
                case Kind::PanelLabel: {
                    auto* label = qobject_cast<QLabel*>(widget);
                    // A failed ASSERT leaves the whole test body: a control of the wrong type ends
                    // the checks of the remaining controls and pages too, rather than
                    // dereferencing null.
                    ASSERT_NE(label, nullptr);
                    EXPECT_EQ(label->pos(), c.place.topLeft());
                    EXPECT_EQ(label->text(), c.text);
                    EXPECT_EQ(label->font().pixelSize(), c.kind == Kind::TitleLabel ? 16 : 11);
                    EXPECT_TRUE(label->font().bold());
                    EXPECT_EQ(label->palette().color(QPalette::WindowText), kLimeText);
                    break;
                }
                case Kind::CountField: {
                    auto* edit = qobject_cast<QLineEdit*>(widget);
                    ASSERT_NE(edit, nullptr);
                    EXPECT_EQ(edit->geometry(), c.place);
                    EXPECT_EQ(edit->text(), c.text);
                    EXPECT_EQ(edit->palette().color(QPalette::Base), kBlackColour);
                    EXPECT_EQ(edit->palette().color(QPalette::Text), kLimeText);
                    EXPECT_EQ(edit->font().pixelSize(), 11);
                    break;
                }
                case Kind::OkButton:
                case Kind::AllButton: {
                    auto* button = qobject_cast<QPushButton*>(widget);
                    ASSERT_NE(button, nullptr);
                    EXPECT_EQ(button->geometry(), c.place);
                    EXPECT_EQ(button->text(), c.text);
                    // The count and create buttons carry the default flag; on each page just the
                    // last entry, "Далее" or "Завершить", does not. A page thus has four default
                    // buttons, and the last test checks which action Enter leads to.
                    EXPECT_EQ(button->isDefault(), c.kind == Kind::OkButton);
                    EXPECT_FALSE(button->icon().isNull());
                    EXPECT_EQ(button->font().pixelSize(), 11);
                    break;
                }
            }
        }
    }
}

TEST_P(SetupLayout, ThePagesOpenWhereTheyWereDesigned) {
    // Indexed by page number minus one. The sizes repeat those of the back panels in kLayouts,
    // which fill the client area, so resizing a page means changing both places.
    const std::pair<QPoint, QSize> designed[] = {
        {{225, 119}, {536, 348}}, {{193, 108}, {537, 342}}, {{261, 140}, {530, 348}}};
    for (int n = 1; n <= 3; ++n) {
        showPage(n);
        EXPECT_EQ(page(n).pos(), designed[n - 1].first) << n;
        EXPECT_EQ(page(n).size(), designed[n - 1].second) << n;
    }
}

TEST_P(SetupLayout, EditorFieldsComeInTheTabOrderAtTheirPanelsPlace) {
    struct Case {
        int page;
        std::vector<QString> order;
    };
    // Each order ends with the control it began with, so the last Tab proves that the round
    // closes: ten stops, then the first again. On page 3 both count rows come before the fields of
    // either post, matching the creation order in kLayouts.
    const Case cases[] = {
        {1,
         {"OpPrezEdit", "OpPrezEditBtn", "Prez1", "Prez2", "OpCreatePrezVoteBtn", "OpMobrEdit",
          "OpMobrEditBtn", "MinObr1", "OpCreateMobrVoteBtn", "OpNextBtn1", "OpPrezEdit"}},
        {2,
         {"OpMCultureEdit", "OpMCultureEditBtn", "MinCulture1", "MinCulture2",
          "OpCreateMcultureVoteBtn", "OpFcultureEdit", "OpFcultureEditBtn", "Fiz1",
          "OpCreateFCultureVoteBtn", "OpNextBtn2", "OpMCultureEdit"}},
        {3,
         {"OpObpEdit", "OpObpEditBtn", "OpKraevedEdit", "OpKraevedEditBtn", "Obp1", "Obp2",
          "Kraeved1", "OpCreateObpVoteBtn", "OpCreateKraevedVoteBtn", "OpShutDownBtn",
          "OpObpEdit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        SetupPage& form = showPage(c.page);
        const auto [left, right] = postsOf(form.page());
        // The right post first: its fields are made later than the left post's, and yet follow
        // them.
        countStep(right, "1");
        // Both count steps are needed: Tab passes over hidden controls, and a create button stays
        // hidden until its post's count step has run.
        countStep(left, "2");
        QWidget* focus = control(c.page, c.order.front());
        focus->setFocus();
        // The form is asked for its own focus child, not the application for its focus widget, so
        // the walk does not rest on the window being active.
        std::vector<QString> visited{form.focusWidget()->objectName()};
        for (size_t step = 1; step < c.order.size(); ++step) {
            QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
            visited.push_back(form.focusWidget()->objectName());
        }
        EXPECT_EQ(visited, c.order);
    }
}

TEST_P(SetupLayout, EnterInAnyTextFieldRunsTheLeftCountStep) {
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        SetupPage& form = showPage(n);
        const auto [left, right] = postsOf(form.page());
        // Different counts tell the two steps apart: 2 fields on the left and none on the right
        // can only come from the left step, although Enter is pressed in the right field.
        typeInto(countField(left), "2");
        typeInto(countField(right), "3");
        test::pressEnter(countField(right));
        EXPECT_TRUE(boxes.take().empty());
        EXPECT_EQ(fieldCount(left), 2);
        EXPECT_EQ(fieldCount(right), 0);

        // The left count still reads 2, so a second run of the step meets field 1 and reports it.
        // The box is the proof that Enter worked, since the number of fields does not change.
        test::pressEnter(field(left, 2));
        const QString first = utf8(slotName(postInfo(left).setupFieldPrefix, 1));
        EXPECT_EQ(boxes.take(),
                  std::vector<QString>{"A component named " + first + " already exists."});
        EXPECT_EQ(fieldCount(right), 0);
    }
}

// Each test body runs once for every store kind it is instantiated with, each time on a new
// fixture, so no test sees fields created by another.
URNA_ON_BOTH_STORES(SetupLayout);

}  // namespace
}  // namespace urna
