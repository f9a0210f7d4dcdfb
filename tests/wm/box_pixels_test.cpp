// The real message boxes as the X server shows them: while a box is up, the screen's pixels show
// it above the kiosk's windows, with its text and its OK button drawn, and so does a screenshot
// taken with `xwd -root`.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>

#include "support/ballot_driver.h"
#include "support/ui_driver.h"
#include "ui/form.h"
#include "x_screen.h"
#include "xwd_picture.h"

namespace urna {
namespace {

// What a picture of the screen showed of a real box.
struct BoxPixels {
    double unlike = 1.0;  // the share of the box's pixels where the picture shows other colours
    int textInk = 0;      // pixels of the text's area that stand out from the box's background
    int buttonInk = 0;    // the same for the OK button
};

// What the screen showed of a real box while it was up: in the root's own image, and in the
// screenshot that `xwd -root` takes.
struct BoxOnScreen {
    QString text;
    bool mapped = false;
    bool topmost = false;  // above every shown window of the kiosk
    // Wholly over one of them: where xwd showed a box black while the kiosk's windows had a
    // colormap of their own.
    bool overAWindow = false;
    BoxPixels root;
    BoxPixels xwd;
};

// A line of text or a drawn button leaves hundreds of such pixels; the same area of an empty box
// leaves none.
constexpr int kDrawn = 40;
// What the screen shows of the box is what the box draws, not what was there before.
constexpr double kUnlike = 0.02;

bool drawn(const BoxPixels& pixels) {
    return pixels.unlike <= kUnlike && pixels.textInk >= kDrawn && pixels.buttonInk >= kDrawn;
}

bool readable(const BoxOnScreen& seen) {
    return seen.mapped && seen.topmost && drawn(seen.root) && drawn(seen.xwd);
}

QLabel* textLabel(QMessageBox& box) {
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (label->text() == box.text())
            return label;
    }
    return nullptr;
}

void look(const test::XScreen& screen, QMessageBox& box, const std::vector<const QWidget*>& windows,
          BoxOnScreen& seen) {
    seen.mapped = screen.viewable(box);
    if (!seen.mapped)
        return;
    const std::vector<const QWidget*> stacking = screen.stacking(windows);
    seen.topmost = stacking.size() == windows.size() && stacking.front() == &box;
    seen.overAWindow = std::any_of(windows.begin(), windows.end(), [&](const QWidget* window) {
        return window != &box && screen.onScreen(*window).contains(screen.onScreen(box));
    });
    const auto pixelsOf = [&](const std::function<QImage(const QRect&)>& picture) {
        BoxPixels pixels;
        pixels.unlike =
            test::differingShare(picture(screen.onScreen(box)),
                                 box.grab().toImage().convertToFormat(QImage::Format_RGB32));
        if (QLabel* label = textLabel(box))
            pixels.textInk = test::inkPixels(picture(screen.onScreen(*label)));
        pixels.buttonInk = test::inkPixels(picture(screen.onScreen(*box.button(QMessageBox::Ok))));
        return pixels;
    };
    seen.root = pixelsOf([&](const QRect& area) { return screen.pixels(area); });
    const QImage shot = test::xwdOfTheRoot();
    seen.xwd = pixelsOf([&](const QRect& area) { return shot.copy(area); });
}

// Runs show, which brings up a real modal box; reads the screen until the box is seen readable
// there (ten seconds at most), then answers it with OK.
BoxOnScreen watchBox(Kiosk& kiosk, const std::function<void()>& show) {
    const test::XScreen screen;
    EXPECT_TRUE(screen.opened()) << "no X display";
    BoxOnScreen seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        poll.stop();
        seen.text = box->text();
        std::vector<const QWidget*> windows{box};
        for (const Form* form : kiosk.windows()) {
            if (form->isVisible())
                windows.push_back(form);
        }
        if (screen.opened()) {
            (void)QTest::qWaitFor(
                [&] {
                    look(screen, *box, windows, seen);
                    return readable(seen);
                },
                10000);
        }
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    show();
    return seen;
}

void expectReadable(const BoxOnScreen& seen, const QString& text) {
    EXPECT_EQ(seen.text, text);
    EXPECT_TRUE(seen.mapped) << "the box never came on the screen";
    EXPECT_TRUE(seen.topmost) << "the box is not above the kiosk's windows";
    EXPECT_TRUE(seen.overAWindow) << "the screen is too large to show the box over a window";
    for (const auto& [pixels, picture] :
         {std::pair{seen.root, "the root's image"}, std::pair{seen.xwd, "xwd's screenshot"}}) {
        SCOPED_TRACE(picture);
        EXPECT_LE(pixels.unlike, kUnlike) << "the screen does not show what the box draws";
        EXPECT_GE(pixels.textInk, kDrawn) << "the text is not drawn";
        EXPECT_GE(pixels.buttonInk, kDrawn) << "the OK button is not drawn";
    }
}

class BoxOnTheScreen : public ::testing::Test {
protected:
    test::BallotDriver voter() { return test::BallotDriver(session.kiosk()); }
    // Makes page 1's tally file hold other counts than the page and refuse every write; returns
    // its path.
    QString lockTallies() {
        const std::string path = session.dir().path("urnacount1.ini");
        test::writeFileBytes(path, "[Prezident]\r\nIdent0=3\r\n");
        chmod(path.c_str(), 0444);
        return QString::fromStdString(path);
    }

    test::KioskSession session;
};

TEST_F(BoxOnTheScreen, TheRefusalOfAVoterWhoHasVoted) {
    voter().openVoting();
    voter().checkIn("Петров Пётр");
    session.restart();
    voter().openVoting();
    test::typeInto(voter().nameField(), "Петров Пётр");
    const BoxOnScreen seen =
        watchBox(session.kiosk(), [&] { test::pressEnter(voter().nameField()); });
    expectReadable(seen, "Уважаемый Петров Пётр, вы уже проголосовали!");
}

TEST_F(BoxOnTheScreen, AnErrorAtAVote) {
    voter().openVoting();
    voter().checkIn("Петров Пётр");
    const QString tally = lockTallies();
    const BoxOnScreen seen = watchBox(session.kiosk(), [&] { voter().vote(PostId::Prezident, 1); });
    expectReadable(seen, "Unable to write to " + tally + ".");
}

TEST_F(BoxOnTheScreen, AnErrorAtAClose) {
    voter().openVoting();
    voter().checkIn("Петров Пётр");
    const QString tally = lockTallies();
    const BoxOnScreen seen = watchBox(session.kiosk(), [&] { voter().forward(1); });
    expectReadable(seen, "Unable to write to " + tally + ".");
}

}  // namespace
}  // namespace urna
