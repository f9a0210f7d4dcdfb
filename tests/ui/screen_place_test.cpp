// Where a window's frame goes on a screen's available area.
#include <gtest/gtest.h>

#include "ui/screen_place.h"

namespace urna {
namespace {

TEST(ScreenPlace, AFrameThatFitsStaysAndOneThatDoesNotMovesInJustEnough) {
    const QRect available(0, 0, 819, 614);  // 1024 x 768 at a scale of 1.25
    const struct {
        const char* name;
        QRect frame;
        QPoint place;
    } cases[] = {
        {"fits", {364, 117, 400, 375}, {364, 117}},
        {"touches the right edge", {275, 117, 544, 375}, {275, 117}},
        {"off the right edge", {364, 117, 544, 375}, {275, 117}},
        {"off the bottom", {100, 300, 544, 375}, {100, 239}},
        {"off the left and the top", {-20, -5, 544, 375}, {0, 0}},
        {"wider than the screen", {100, 100, 900, 375}, {0, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint place = placeInside(c.frame, available);
        EXPECT_EQ(place.x(), c.place.x());
        EXPECT_EQ(place.y(), c.place.y());
    }
    // An area that sits away from the origin, as beside a panel.
    EXPECT_EQ(placeInside({10, 10, 544, 375}, {0, 30, 1366, 738}), QPoint(10, 30));
}

}  // namespace
}  // namespace urna
