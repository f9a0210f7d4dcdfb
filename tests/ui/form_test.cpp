// The window layer: activation, close, the handler guard, default buttons and component lookup.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "base/error.h"
#include "support/ui_driver.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/message_boxes.h"

namespace urna {
namespace {

using test::BoxRecorder;

// A form that counts its handler calls and can be told to throw from either one. Each count goes
// up before the throw, so failed calls are counted as well.
class ProbeForm : public Form {
public:
    explicit ProbeForm(const char* name = "Probe")
        : Form({name, "Проба", {10, 20}, {300, 200}, {292, 166}}) {}
    int activations = 0;
    int closes = 0;
    bool failClose = false;
    bool boxOnActivate = false;

protected:
    void FormActivate() override {
        ++activations;
        if (boxOnActivate)
            throw Error("'x' is not a valid integer value");
    }
    void FormClose() override {
        ++closes;
        if (failClose)
            throw Error("Unable to write to /nowhere/file.ini");
    }
};

// The rule compares the last character with "." by its code: a higher one gets a full stop, an
// equal or lower one does not. So "/" (0x2F) gets one, while "-" (0x2D), "!" (0x21) and a blank
// (0x20) stay bare, and an empty message stays empty.
TEST(ErrorBoxText, AddsAFullStopUnlessTheMessageEndsInOneOrBelowIt) {
    const std::pair<QString, QString> cases[] = {
        {"'12a' is not a valid integer value", "'12a' is not a valid integer value."},
        {"Unable to write to /k/urnacount1.ini", "Unable to write to /k/urnacount1.ini."},
        {"Сделано.", "Сделано."},
        {"Стоп!", "Стоп!"},  // "!" sorts before "."
        {"a -", "a -"},
        {"a ", "a "},
        {"a/", "a/."},  // "/" sorts after "."
        {"", ""},
    };
    for (const auto& [message, text] : cases)
        EXPECT_EQ(errorBoxText(message), text) << message.toStdString();
}

TEST(HandlerGuard, ShowsTheStandardErrorBoxWithTheApplicationTitle) {
    BoxRecorder boxes;
    ProbeForm form;
    form.failClose = true;
    form.Show();
    // The error thrown in FormClose does not reach the caller: it becomes a box, and Close reports
    // the failure by returning false.
    EXPECT_FALSE(form.Close());
    // An ASSERT, because the lines below index the first box and must not run on an empty list.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, BoxKind::Error);
    EXPECT_EQ(boxes.boxes()[0].caption, applicationTitle());
    EXPECT_EQ(boxes.boxes()[0].text, "Unable to write to /nowhere/file.ini.");
    EXPECT_TRUE(form.isVisible()) << "a failed close leaves the window open";
}

TEST(Form, CloseRunsItsHandlerAlsoWhenHiddenAndHides) {
    ProbeForm form;
    // The form has not been shown yet, and its close handler must run all the same.
    EXPECT_TRUE(form.Close());
    EXPECT_EQ(form.closes, 1);
    form.Show();
    test::closeBox(&form);
    EXPECT_EQ(form.closes, 2);
    EXPECT_FALSE(form.isVisible());
    test::closeBox(&form);  // the close box of a window closed before
    EXPECT_EQ(form.closes, 3);
}

TEST(Form, QtsOwnCloseIsTheCloseBoxEveryTime) {
    ProbeForm form;
    form.Show();
    // QWidget::close returns false when the close event is not accepted, so false here goes
    // together with a window that has hidden itself.
    EXPECT_FALSE(form.close()) << "the window hides itself; Qt does not close it";
    EXPECT_EQ(form.closes, 1);
    EXPECT_FALSE(form.isVisible());
    // Both calls meet a window that is already hidden, and each must still run the handler: 1 + 2
    // = 3.
    form.close();
    form.close();
    EXPECT_EQ(form.closes, 3);
}

TEST(Form, ActivationRunsWhenTheWindowBecomesTheActiveOne) {
    ProbeForm first("First");
    ProbeForm second("Second");
    first.Show();
    EXPECT_EQ(first.activations, 1);
    first.Show();  // already the active window
    EXPECT_EQ(first.activations, 1);
    second.Show();
    first.Show();  // back from another window of the program
    EXPECT_EQ(first.activations, 2);
    // Closing hides the window, so the next Show counts as a fresh activation although no other
    // window was shown in between.
    first.Close();
    first.Show();
    EXPECT_EQ(first.activations, 3);
}

TEST(Form, ComingBackFromItsOwnErrorBoxIsNoNewActivation) {
    // A real, modal box: dismissed by a timer as a user would press OK.
    QTimer dismiss;
    // A modal box holds its caller in an event loop of its own, so only something that fires
    // inside that loop, like this timer, can press OK. Ticks that find no box do nothing.
    QObject::connect(&dismiss, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    dismiss.start(20);
    ProbeForm form;
    form.boxOnActivate = true;
    form.Show();
    // Gives a late activation event time to arrive. A second activation would throw again and
    // raise the count to 2, and the timer keeps running so that its box would be dismissed too.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    QTest::qWait(100);
    EXPECT_EQ(form.activations, 1);
}

TEST(Form, EnterInATextFieldClicksTheFirstVisibleEnabledDefaultButton) {
    // The buttons are made in the order the search must go through them: one hidden, one of
    // another kind, one disabled, and last the one that qualifies. Picking any of the first three
    // would put another name in the list.
    ProbeForm form;
    auto* edit = makeEdit(form, &form, "Field", {0, 0, 100, 20}, "");
    auto* hidden = makeButton(form, &form, "HiddenOk", {0, 30, 50, 20}, "OK", ButtonKind::Ok);
    auto* all = makeButton(form, &form, "AllBtn", {0, 60, 50, 20}, "Все", ButtonKind::All);
    auto* disabled = makeButton(form, &form, "DisabledOk", {0, 90, 50, 20}, "OK", ButtonKind::Ok);
    auto* second = makeButton(form, &form, "SecondOk", {0, 120, 50, 20}, "OK", ButtonKind::Ok);
    hidden->hide();
    disabled->setEnabled(false);
    std::vector<QString> clicked;
    for (QPushButton* button : {hidden, all, disabled, second})
        onClick(*button, [&clicked, button] { clicked.push_back(button->objectName()); });
    form.Show();

    test::pressEnter(edit);
    EXPECT_EQ(clicked, std::vector<QString>{"SecondOk"});
    test::pressEnter(all);  // a focused button takes Enter itself
    EXPECT_EQ(clicked, (std::vector<QString>{"SecondOk", "AllBtn"}));
    test::pressEnter(second);
    // The third entry is the second click on SecondOk. If the button and the form both answered
    // the same Enter, there would be four.
    EXPECT_EQ(clicked.size(), 3u) << "a focused default button is clicked once";
}

TEST(Form, FindsItsComponentsIgnoringLetterCase) {
    ProbeForm form;
    auto* edit = makeEdit(form, &form, "Prez1", {0, 0, 100, 20}, "none");
    EXPECT_EQ(form.findComponent("prez1"), edit);
    EXPECT_EQ(form.findComponent("PREZ1"), edit);
    // A missing component gives null, without an error.
    EXPECT_EQ(form.findComponent("Prez2"), nullptr);
}

// Each break becomes one blank, and "\r\n" counts as a single break: two pairs in a row give two
// blanks, and a break at the end leaves a blank there. A lone "\r" and the U+2028 line separator
// count as breaks as well, while a null character vanishes without a blank.
TEST(LineEdit, APastedLineBreakBecomesOneBlank) {
    const std::pair<QString, QString> cases[] = {
        {"Сергеев\nСергей", "Сергеев Сергей"},
        {"Сергеев\r\nСергей", "Сергеев Сергей"},
        {"Сергеев\rСергей\u2028Петрович", "Сергеев Сергей Петрович"},
        {"Иванов\r\n\r\nИван\n", "Иванов  Иван "},
        {QString("Ива") + QChar(0) + "нов", "Иванов"},
    };
    for (const auto& [pasted, text] : cases) {
        // A new form for each case, so the paste goes into an empty field and the cursor must end
        // up right behind the pasted text.
        ProbeForm form;
        auto* edit = makeEdit(form, &form, "Field", {0, 0, 100, 20}, "");
        form.Show();
        QApplication::clipboard()->setText(pasted);
        edit->setFocus();
        edit->paste();
        EXPECT_EQ(edit->text(), text) << pasted.toStdString();
        EXPECT_EQ(edit->cursorPosition(), text.size());
    }
}

TEST(LineEdit, TypingIntoAFieldThatTakesTheFocusReplacesItsPrompt) {
    ProbeForm form;
    auto* edit = makeEdit(form, &form, "Field", {0, 0, 100, 20}, "Фамилия и Имя");
    form.Show();
    QApplication::setActiveWindow(&form);  // offscreen, nothing else makes a window active
    // Taking the focus has to leave the whole prompt selected; otherwise the letter would be added
    // to the prompt instead of replacing it.
    edit->setFocus(Qt::ActiveWindowFocusReason);
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(edit->text(), "a");
}

}  // namespace
}  // namespace urna
