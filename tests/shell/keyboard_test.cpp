// The main window by the keyboard alone: Tab reaches the sign-in and the picture menu, Enter or
// Space opens what an image opens, and the control that has the focus is marked on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "support/pixels.h"
#include "support/ui_driver.h"
#include "ui/form.h"

namespace urna {
namespace {

using test::pressKey;

class MainWindowKeys : public ::testing::Test {
protected:
    // Keys go to the active window.
    void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowActive(index())); }
    QWidget* index() { return session.window("Index"); }
    QWidget* widget(const char* name) { return test::widgetNamed(index(), name); }
    void signIn() {
        storeOperatorSettings(operatorSettingsPath(session.dir().exePath()), "admin", "секрет");
        test::signInOnMainWindow(session.kiosk(), "admin", "секрет");
        ASSERT_TRUE(widget("InOptionsPic")->isEnabled());
    }
    // The controls Tab goes through from the login field until it comes back there.
    std::vector<QString> tabRound() {
        widget("InLogEdit")->setFocus(Qt::TabFocusReason);
        std::vector<QString> round;
        for (int i = 0; i < 10; ++i) {
            const QString next = pressKey(Qt::Key_Tab);
            round.push_back(next);
            if (next == "InLogEdit")
                break;
        }
        return round;
    }

    test::BoxRecorder boxes;
    test::KioskSession session;
};

TEST_F(MainWindowKeys, TabGoesThroughTheSignInAndTheEnabledMenuImages) {
    ASSERT_EQ(QApplication::focusWidget(), widget("InLogEdit"));
    EXPECT_EQ(tabRound(), (std::vector<QString>{"InPassEdit", "InEnterBtn", "InZorviPic",
                                                "InResultPic", "InLogEdit"}));
    signIn();
    EXPECT_EQ(tabRound(), (std::vector<QString>{"InPassEdit", "InEnterBtn", "InZorviPic",
                                                "InOptionsPic", "InResultPic", "InLogEdit"}));
}

TEST_F(MainWindowKeys, EnterOrSpaceOnAnImageOpensItsWindow) {
    signIn();
    const struct {
        const char* image;
        Qt::Key key;
        const char* window;
    } cases[] = {
        {"InOptionsPic", Qt::Key_Enter, "OptionsForm1"},
        {"InResultPic", Qt::Key_Space, "ResultForm1"},
        {"InZorviPic", Qt::Key_Return, "VoteForm1"},  // last: voting ends the sign-in
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        static_cast<Form*>(index())->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(index()));
        widget(c.image)->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(widget(c.image)->hasFocus());
        pressKey(c.key);
        EXPECT_TRUE(session.window(c.window)->isVisible());
        static_cast<Form*>(session.window(c.window))->Close();
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(MainWindowKeys, TheFocusedControlIsMarked) {
    signIn();
    for (const char* name :
         {"InLogEdit", "InPassEdit", "InEnterBtn", "InZorviPic", "InOptionsPic", "InResultPic"}) {
        SCOPED_TRACE(name);
        QWidget* elsewhere =
            widget(name) == widget("InLogEdit") ? widget("InPassEdit") : widget("InLogEdit");
        EXPECT_GE(test::pixelsTheFocusChanges(widget(name), elsewhere), 40);
        EXPECT_TRUE(widget(name)->hasFocus());
    }
}

}  // namespace
}  // namespace urna
