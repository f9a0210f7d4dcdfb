// Where the windows land under a real window manager (Xvfb with openbox): at their designed places
// on their first show as on every later one, and setup page 1 at left 200, top 100 whenever the
// settings image shows it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <optional>

#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "support/ui_driver.h"
#include "ui/form.h"
#include "wm/designed_places.h"

namespace urna {
namespace {

// Where the window's frame comes to rest once the window manager has framed the window; nothing if
// no frame came within five seconds (then no window manager is managing the screen).
std::optional<QPoint> settledFramePosition(QWidget* window) {
    QPoint last(-10000, -10000);
    for (int i = 0; i < 250; ++i) {
        QTest::qWait(20);
        const QPoint now = window->frameGeometry().topLeft();
        if (now == last && window->frameGeometry() != window->geometry())
            return now;
        last = now;
    }
    return std::nullopt;
}

constexpr const char* kNoFrame = "no window manager framed the window";

TEST(Placement, EveryWindowLandsAtItsDesignedPlaceAtItsFirstShow) {
    test::KioskSession session;
    for (const auto& [name, place] : test::kDesignedPlaces) {
        SCOPED_TRACE(name);
        auto* window = static_cast<Form*>(session.window(name));
        window->Show();
        const auto first = settledFramePosition(window);
        ASSERT_TRUE(first) << kNoFrame;
        EXPECT_EQ(*first, place);
        if (window == session.window("Index"))
            continue;
        window->Close();
        window->Show();
        const auto later = settledFramePosition(window);
        ASSERT_TRUE(later) << kNoFrame;
        EXPECT_EQ(*later, place) << "a later show";
        window->Close();
    }
}

TEST(Placement, TheSettingsImagePutsSetupPage1At200And100EveryTime) {
    test::KioskSession session;
    storeOperatorSettings(operatorSettingsPath(session.dir().exePath()), "admin", "секрет");
    QWidget* index = session.window("Index");
    test::signInOnMainWindow(session.kiosk(), "admin", "секрет");
    QWidget* setup = session.window("OptionsForm1");
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        test::click(test::widgetNamed(index, "InOptionsPic"));
        const auto shown = settledFramePosition(setup);
        ASSERT_TRUE(shown) << kNoFrame;
        EXPECT_EQ(*shown, QPoint(200, 100));
        setup->move(300, 250);  // the operator drags it away
        settledFramePosition(setup);
    }
}

}  // namespace
}  // namespace urna
