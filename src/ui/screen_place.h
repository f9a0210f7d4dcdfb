// Where a window goes on a screen: at its own place when its frame fits in the screen's available
// area, moved in just far enough otherwise, its top-left kept on the screen when it is larger.
#pragma once

#include <QPoint>
#include <QRect>

namespace urna {

QPoint placeInside(const QRect& frame, const QRect& available);

}  // namespace urna
