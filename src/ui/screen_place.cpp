#include "ui/screen_place.h"

#include <algorithm>

namespace urna {
namespace {

// The start of a span of length within [low, low + room), or low when it cannot fit.
int fitSpan(int start, int length, int low, int room) {
    return std::max(low, std::min(start, low + room - length));
}

}  // namespace

QPoint placeInside(const QRect& frame, const QRect& available) {
    if (available.isEmpty())
        return frame.topLeft();
    return {fitSpan(frame.left(), frame.width(), available.left(), available.width()),
            fitSpan(frame.top(), frame.height(), available.top(), available.height())};
}

}  // namespace urna
