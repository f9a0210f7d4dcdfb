// Small and scaled screens under a real window manager: every window opens wholly inside the
// screen's available area, at its designed place where that fits, and so does setup page 1 where
// the settings image puts it. The test runs on the displays that tests/CMakeLists.txt gives it
// (a 1024 x 768 screen at Xft.dpi 120, a 1366 x 768 one at QT_SCALE_FACTOR 2), on which the
// designed places of some windows run off the screen.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <optional>

#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "support/ui_driver.h"
#include "ui/form.h"
#include "wm/designed_places.h"

namespace urna {
namespace {

// The window's frame once the window manager has framed it and it has come to rest.
std::optional<QRect> settledFrame(QWidget* window) {
    QRect last;
    for (int i = 0; i < 250; ++i) {
        QTest::qWait(20);
        const QRect now = window->frameGeometry();
        if (now == last && now != window->geometry())
            return now;
        last = now;
    }
    return std::nullopt;
}

// The control's place on the screen, also while it is hidden.
QRect onScreen(QWidget* control) {
    QWidget* window = control->window();
    return QRect(window->mapToGlobal(control->mapTo(window, QPoint(0, 0))), control->size());
}

TEST(Screens, EveryWindowOpensInsideTheScreen) {
    test::KioskSession session;
    int movedIn = 0;
    for (const auto& [name, place] : test::kDesignedPlaces) {
        SCOPED_TRACE(name);
        auto* window = static_cast<Form*>(session.window(name));
        window->Show();
        const std::optional<QRect> frame = settledFrame(window);
        ASSERT_TRUE(frame) << "no window manager framed the window";
        const QRect available = window->screen()->availableGeometry();
        EXPECT_TRUE(available.contains(*frame)) << "frame " << frame->x() << "," << frame->y()
                                                << " " << frame->width() << "x" << frame->height();
        // A scale of 1.25 rounds a place in device pixels to a pixel either side.
        if (available.contains(QRect(place, frame->size()))) {
            EXPECT_LE((frame->topLeft() - place).manhattanLength(), 2);
        } else {
            ++movedIn;
        }
        if (window != session.window("Index"))
            window->Close();
    }
    // Else the screen was not the small one the test is for.
    EXPECT_GT(movedIn, 0);
    QWidget* page1 = session.window("VoteForm1");
    EXPECT_TRUE(page1->screen()->availableGeometry().contains(
        onScreen(test::widgetNamed(page1, "VFNextBtn1"))));
}

TEST(Screens, TheSettingsImagePutsSetupPage1InsideTheScreen) {
    test::KioskSession session;
    storeOperatorSettings(operatorSettingsPath(session.dir().exePath()), "admin", "секрет");
    QWidget* index = session.window("Index");
    test::signInOnMainWindow(session.kiosk(), "admin", "секрет");
    QWidget* setup = session.window("OptionsForm1");
    test::click(test::widgetNamed(index, "InOptionsPic"));
    const std::optional<QRect> frame = settledFrame(setup);
    ASSERT_TRUE(frame) << "no window manager framed the window";
    const QRect available = setup->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(*frame));
    if (available.contains(QRect(QPoint(200, 100), frame->size()))) {
        EXPECT_LE((frame->topLeft() - QPoint(200, 100)).manhattanLength(), 2);
    }
}

}  // namespace
}  // namespace urna
