// On X11, the kiosk's windows use the screen's default colormap. Qt gives every window a colormap
// of its own; a screenshot taken with `xwd -root` then reads everything drawn with that colormap
// through one window, the lowest, and a window lying over another (a message box over a page)
// comes out as a black rectangle. What the server shows is the same either way.
#pragma once

namespace urna {

// From now on, every window of the program that is created with the screen's own visual is given
// the screen's default colormap; so are such windows that already exist. Does nothing on other
// platforms than X11, and nothing more when called again.
void useTheScreensColormap();

}  // namespace urna
