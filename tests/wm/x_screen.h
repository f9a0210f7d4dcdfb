// The X server's screen as a person in front of it sees it: its pixels, read from the root window,
// and which top-level window lies above which.
//
// The root's own image is the screen. `xwd -root` reads the screen by colormap, each through a
// window that uses it (xwd_picture.h), and so shows windows of a colormap of their own wrongly.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <vector>

struct _XDisplay;  // Xlib's Display

namespace urna::test {

class XScreen {
public:
    // Opens a connection of its own to the display that DISPLAY names. While it lives, an X error
    // makes the request fail instead of ending the program.
    XScreen();
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool opened() const { return m_display != nullptr; }
    // What the screen shows in area (screen coordinates, clipped to the screen); empty if it
    // cannot be read.
    QImage pixels(const QRect& area) const;
    // Where the widget lies on the screen, as the server has placed its window.
    QRect onScreen(const QWidget& widget) const;
    // Whether the widget's window is mapped and all of its ancestors are.
    bool viewable(const QWidget& window) const;
    // Those of the windows that are on the screen, topmost first, by the stacking of their frames
    // (or of the windows themselves where no window manager frames them).
    std::vector<const QWidget*> stacking(const std::vector<const QWidget*>& windows) const;

private:
    unsigned long frameOf(unsigned long window) const;

    ::_XDisplay* m_display = nullptr;
};

// How many pixels of the picture stand out from its most common colour by more than a faint
// anti-aliased edge would: none for a blank area, hundreds for a line of text or a button.
int inkPixels(const QImage& picture);
// The share of the pixels (0 to 1) in which two pictures of one size differ by more than a faint
// anti-aliased edge would; 1 when their sizes differ.
double differingShare(const QImage& a, const QImage& b);

}  // namespace urna::test
