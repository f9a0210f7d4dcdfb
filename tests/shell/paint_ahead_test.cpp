// The start-up's first idle moment paints the ballot pages where nobody sees them, for the first
// voter's check-in: nothing a user sees may change by it, before the check-in or after.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "folder_store/folder_case_index.h"
#include "folder_store/folder_election.h"
#include "shell/kiosk.h"
#include "shell/main.h"
#include "shell/startup.h"
#include "support/kiosk_dir.h"
#include "support/ui_driver.h"
#include "ui/form.h"
#include "voting/ballot_page.h"
#include "voting/zorvi1.h"

namespace urna {
namespace {

using test::named;

// Whether each control of each window would be seen, by window and control name.
using Sight = std::map<std::pair<QString, QString>, bool>;

Sight whatIsSeen(const Kiosk& kiosk) {
    Sight seen;
    for (const Form* window : kiosk.windows()) {
        seen[{window->objectName(), {}}] = window->isVisible();
        for (const QWidget* control : window->findChildren<QWidget*>())
            seen[{window->objectName(), control->objectName()}] = control->isVisibleTo(window);
    }
    return seen;
}

// Counts the paint events a control receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* control) { control->installEventFilter(this); }
    int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_paints = 0;
};

// Runs the event loop as the program does (an idle moment is one where it would wait) until the
// work start-up leaves to its first idle moment is done.
void runFirstIdle(Kiosk& kiosk) {
    QEventLoop loop;
    bool done = false;
    prepareAfterFirstIdle(kiosk, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(done) << "no first idle moment";
    ASSERT_TRUE(QTest::qWaitFor([] { return !folderIndexBeingBuilt(); }, 5000));
}

// Starts the kiosk as the program does, up to its first idle moment's work when asked.
void startUp(Kiosk& kiosk, bool withFirstIdle) {
    kiosk.run();
    if (withFirstIdle)
        runFirstIdle(kiosk);
    else
        QApplication::processEvents();
}

// Page 1 as the first voter sees it after checking in.
QImage ballotAfterFirstCheckIn(bool withFirstIdle) {
    test::KioskDir dir;
    Kiosk kiosk(std::make_unique<FolderElection>(dir.exePath()));
    startUp(kiosk, withFirstIdle);
    test::click(named<QWidget>(kiosk.Index, "InZorviPic"));
    test::typeInto(named<QLineEdit>(kiosk.VoteForm1, "VFActivEdit"), "Иванов Иван");
    test::click(named<QWidget>(kiosk.VoteForm1, "VFActivEditBtn"));
    QApplication::processEvents();
    EXPECT_TRUE(kiosk.ballotPage(ElectionPage::Page1).postPanel(Side::Right)->isVisible());
    return kiosk.VoteForm1->grab().toImage();
}

TEST(FirstIdle, PaintsTheBallotAheadWithoutShowingOrMovingAnything) {
    test::KioskDir dir;
    Kiosk kiosk(std::make_unique<FolderElection>(dir.exePath()));
    kiosk.run();
    const Sight before = whatIsSeen(kiosk);
    const QRect ballotPlace = kiosk.VoteForm1->geometry();

    // The ballot stays hidden until a check-in; its candidates' buttons are painted all the same.
    std::vector<std::unique_ptr<PaintCounter>> ballots;
    for (const ElectionPage page : kPages) {
        for (const Side side : kSides) {
            QWidget* panel = kiosk.ballotPage(page).postPanel(side);
            ballots.push_back(std::make_unique<PaintCounter>(panel->findChild<QRadioButton*>()));
        }
    }

    runFirstIdle(kiosk);
    for (const auto& ballot : ballots)
        EXPECT_GE(ballot->paints(), 1);
    EXPECT_EQ(whatIsSeen(kiosk), before);
    EXPECT_EQ(QApplication::focusWidget(), named<QWidget>(kiosk.Index, "InLogEdit"));
    EXPECT_EQ(kiosk.VoteForm1->geometry(), ballotPlace);
}

TEST(FirstIdle, TheFirstVoterSeesTheSameBallotWhetherPaintedAheadOrNot) {
    const QImage plain = ballotAfterFirstCheckIn(false);
    const QImage paintedAhead = ballotAfterFirstCheckIn(true);
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(paintedAhead, plain);
}

}  // namespace
}  // namespace urna
