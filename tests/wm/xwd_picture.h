// The screen as `xwd -root` takes it: the screenshot a person reporting a fault sends. It can
// differ from the root's own image (see x_screen.h): xwd reads each colormap's part of the screen
// through a window of its own.
#pragma once

#include <QImage>

namespace urna::test {

// Runs `xwd -root` on the display that DISPLAY names and returns its picture; empty if xwd cannot
// be run or writes something else than a picture of 8-bit red, green and blue channels.
QImage xwdOfTheRoot();

}  // namespace urna::test
