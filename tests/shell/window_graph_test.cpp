// Moving between the windows: the picture menu with its overlapping images, the settings image's
// placing of setup page 1, and the end of the program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QPushButton>
#include <QTest>

#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "folder_store/polls_file.h"
#include "support/ui_driver.h"
#include "ui/form.h"

namespace urna {
namespace {

using test::BoxRecorder;
using test::KioskSession;

class WindowGraph : public ::testing::Test {
protected:
    QWidget* index() { return session.window("Index"); }
    QWidget* widget(const char* name) { return test::widgetNamed(index(), name); }
    std::vector<QString> visibleWindows() {
        std::vector<QString> names;
        for (Form* form : session.kiosk().windows()) {
            if (form->isVisible())
                names.push_back(form->objectName());
        }
        return names;
    }
    void signIn() {
        storeOperatorSettings(operatorSettingsPath(session.dir().exePath()), "admin", "секрет");
        test::signInOnMainWindow(session.kiosk(), "admin", "секрет");
        ASSERT_TRUE(widget("InOptionsPic")->isEnabled());
    }

    // Then the results image opens the results to everyone.
    void closePolls() { writePollsFile(session.dir().exePath(), {true, 0}); }

    KioskSession session;
};

TEST_F(WindowGraph, VotingAndResultsImagesOpenTheirFirstPages) {
    closePolls();
    test::click(widget("InZorviPic"));
    EXPECT_EQ(visibleWindows(), (std::vector<QString>{"Index", "VoteForm1"}));
    // The offscreen screen is 800 pixels wide, less than ballot page 1's right edge: it still opens
    // at its designed place there, where nobody sees it run off.
    EXPECT_EQ(session.window("VoteForm1")->pos(), QPoint(364, 117));
    test::click(widget("InResultPic"));
    EXPECT_EQ(visibleWindows(), (std::vector<QString>{"Index", "VoteForm1", "ResultForm1"}));
}

// A press dragged from one image onto another, or onto an image from the background, clicks
// nothing; a press and a release on the same image click it.
TEST_F(WindowGraph, AnImageTakesAClickOnlyWhenPressAndReleaseAreOnIt) {
    QWidget* voting = widget("InZorviPic");
    const QPoint middle(75, 15);
    const QPoint overResults = middle + QPoint(0, 48);
    QTest::mousePress(voting, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(voting, Qt::LeftButton, Qt::NoModifier, overResults);
    QWidget* background = widget("InBackPanel");
    QTest::mousePress(background, Qt::LeftButton, Qt::NoModifier, {20, 20});
    QTest::mouseRelease(background, Qt::LeftButton, Qt::NoModifier,
                        widget("InResultPic")->geometry().center());
    EXPECT_EQ(visibleWindows(), std::vector<QString>{"Index"});

    QTest::mousePress(voting, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(voting, Qt::LeftButton, Qt::NoModifier, middle + QPoint(30, 5));
    EXPECT_EQ(visibleWindows(), (std::vector<QString>{"Index", "VoteForm1"}));
}

TEST_F(WindowGraph, TheSettingsImageIgnoresClicksUntilSignIn) {
    test::click(widget("InOptionsPic"));
    EXPECT_EQ(visibleWindows(), std::vector<QString>{"Index"});
}

TEST_F(WindowGraph, TheStripSharedWithTheVotingImageOpensVotingBeforeSignIn) {
    // The settings image lies over the voting image's bottom 6 rows.
    test::clickAt(widget("InOptionsPic"), {75, 2});
    EXPECT_EQ(visibleWindows(), (std::vector<QString>{"Index", "VoteForm1"}));
}

TEST_F(WindowGraph, AfterSignInTheSharedStripOpensSettings) {
    signIn();
    test::clickAt(widget("InZorviPic"), {75, 27});
    EXPECT_EQ(visibleWindows(), (std::vector<QString>{"Index", "OptionsForm1"}));
}

TEST_F(WindowGraph, TheSettingsImageMovesSetupPageOneEveryTime) {
    signIn();
    QWidget* setup = session.window("OptionsForm1");
    EXPECT_EQ(setup->pos(), QPoint(225, 119));
    test::click(widget("InOptionsPic"));
    EXPECT_TRUE(setup->isVisible());
    EXPECT_EQ(setup->pos(), QPoint(200, 100));
    setup->move(300, 300);
    test::click(widget("InOptionsPic"));  // already visible: brought to the front and moved back
    EXPECT_EQ(setup->pos(), QPoint(200, 100));
    EXPECT_EQ(Form::activeForm(), setup);
}

TEST_F(WindowGraph, ClosingAnotherWindowNeverEndsTheProgram) {
    closePolls();
    test::click(widget("InResultPic"));
    test::closeBox(session.window("ResultForm1"));
    EXPECT_EQ(visibleWindows(), std::vector<QString>{"Index"});
    EXPECT_FALSE(session.kiosk().ended());
}

TEST_F(WindowGraph, ClosingTheMainWindowFirstClosesTheOpenPagesSoTheyStoreTheirData) {
    test::click(widget("InZorviPic"));
    const std::string tally1 = session.dir().path("urnacount1.ini");
    ASSERT_FALSE(test::fileExists(tally1));
    test::closeBox(index());
    EXPECT_TRUE(session.kiosk().ended());
    EXPECT_NE(test::readFileBytes(tally1).find("[Prezident]\r\nIdent0=0\r\n"), std::string::npos);
}

TEST_F(WindowGraph, AFailingCloseAtTheEndKeepsTheProgramOpen) {
    test::click(widget("InZorviPic"));
    const std::string tally1 = session.dir().path("urnacount1.ini");
    test::writeFileBytes(tally1, "[Prezident]\r\nIdent0=3\r\n");
    chmod(tally1.c_str(), 0444);
    BoxRecorder boxes;
    test::closeBox(index());
    EXPECT_FALSE(session.kiosk().ended());
    EXPECT_EQ(boxes.take(),
              std::vector<QString>{"Unable to write to " + QString::fromStdString(tally1) + "."});
    EXPECT_EQ(visibleWindows(), (std::vector<QString>{"Index", "VoteForm1"}));
}

}  // namespace
}  // namespace urna
