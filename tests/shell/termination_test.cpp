// A request to end the process (SIGTERM, SIGINT, SIGHUP) ends the kiosk as the main window's close
// box does: the open pages store what they hold first.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QApplication>
#include <QTest>
#include <cerrno>
#include <csignal>

#include "shell/termination.h"
#include "support/ui_driver.h"

namespace urna {
namespace {

class Termination : public ::testing::TestWithParam<int> {};

TEST_P(Termination, ClosesTheOpenPagesThenEnds) {
    test::KioskSession session;
    TerminationSignals termination(session.kiosk());
    test::click(test::widgetNamed(session.window("Index"), "InZorviPic"));
    const std::string tally1 = session.dir().path("urnacount1.ini");
    ASSERT_FALSE(test::fileExists(tally1));

    raise(GetParam());
    QTRY_VERIFY_WITH_TIMEOUT(session.kiosk().ended(), 2000);
    EXPECT_FALSE(session.window("VoteForm1")->isVisible());
    EXPECT_NE(test::readFileBytes(tally1).find("[MinObr]\r\nIdent0=0\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, Termination, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

TEST(TerminationWithAFailingClose, KeepsTheKioskOpen) {
    test::KioskSession session;
    TerminationSignals termination(session.kiosk());
    test::click(test::widgetNamed(session.window("Index"), "InZorviPic"));
    const std::string tally1 = session.dir().path("urnacount1.ini");
    test::writeFileBytes(tally1, "");
    chmod(tally1.c_str(), 0444);
    test::BoxRecorder boxes;
    raise(SIGTERM);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes().size(), size_t{1}, 2000);
    EXPECT_FALSE(session.kiosk().ended());
    EXPECT_TRUE(session.window("VoteForm1")->isVisible());
}

// The handler leaves errno as the interrupted code had it, and never blocks, however many requests
// arrive before the event loop reads one.
TEST(TerminationHandler, KeepsErrnoAndNeverBlocks) {
    test::KioskSession session;
    TerminationSignals termination(session.kiosk());
    for (int i = 0; i < 5000; ++i) {
        errno = EDOM;
        raise(SIGTERM);
        ASSERT_EQ(errno, EDOM) << "after request " << i;
    }
    QTRY_VERIFY_WITH_TIMEOUT(session.kiosk().ended(), 2000);
}

}  // namespace
}  // namespace urna
