/*
 * Queries the X server over its own connection for what is on the screen, and measures colour
 * differences in the pictures it gets. The stacking order comes from three steps: viewable drops
 * windows that are not shown, frameOf climbs from each one to a child of the root, and the root's
 * child list then gives the order. The queries share m_display and need it open, so a caller
 * checks opened() first. The error handler installed on opening covers the whole process until the
 * destructor puts the earlier one back.
 */
#include "x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <QHash>
#include <algorithm>
#include <cstdlib>

namespace urna::test {
namespace {

// A window can go away between two requests (a frame the window manager drops); the request that
// names it then fails, and the caller reads again.
int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

// Xlib keeps one error handler for the process, not one per connection, so the earlier one is kept
// here for the destructor.
XErrorHandler g_previousHandler = nullptr;

// Whether the two colours differ by more than a faint anti-aliased edge would.
bool distinct(QRgb a, QRgb b) {
    // The largest single channel difference decides, not the sum: greys of 200 and 140 differ by
    // 60 and count as alike, 200 and 139 do not.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))}) > 60;
}

// The window's children, bottom first.
std::vector<Window> childrenOf(Display* display, Window window, Window* parent = nullptr) {
    Window root = 0;
    Window parentReturn = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> list;
    // On failure *parent stays as the caller set it; frameOf relies on its 0 to see that the
    // window is gone.
    if (XQueryTree(display, window, &root, &parentReturn, &children, &count) == 0)
        return list;
    list.assign(children, children + count);
    if (children != nullptr)
        XFree(children);
    if (parent != nullptr)
        *parent = parentReturn;
    return list;
}

}  // namespace

XScreen::XScreen() : m_display(XOpenDisplay(nullptr)) {
    if (m_display != nullptr)
        g_previousHandler = XSetErrorHandler(ignoreError);
}

XScreen::~XScreen() {
    if (m_display == nullptr)
        return;
    // Closing syncs with the server, so late errors can still arrive here; ignoreError must stay
    // installed until it is done.
    XCloseDisplay(m_display);
    XSetErrorHandler(g_previousHandler);
}

QImage XScreen::pixels(const QRect& area) const {
    const QRect screen(0, 0, DisplayWidth(m_display, DefaultScreen(m_display)),
                       DisplayHeight(m_display, DefaultScreen(m_display)));
    // XGetImage fails for a rectangle reaching outside the root. On a screen 1024 wide, an area at
    // x 1000 of width 100 yields 24 columns.
    const QRect read = area.intersected(screen);
    if (read.isEmpty())
        return {};
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), read.x(), read.y(),
                              static_cast<unsigned>(read.width()),
                              static_cast<unsigned>(read.height()), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    QImage picture(read.size(), QImage::Format_RGB32);
    for (int y = 0; y < read.height(); ++y) {
        for (int x = 0; x < read.width(); ++x) {
            // The runner's screen is 24-bit TrueColor: 8 bits each of red, green and blue.
            const unsigned long pixel = XGetPixel(image, x, y);
            picture.setPixel(x, y, static_cast<QRgb>(0xff000000u | (pixel & 0xffffffu)));
        }
    }
    XDestroyImage(image);
    return picture;
}

QRect XScreen::onScreen(const QWidget& widget) const {
    const QWidget* window = widget.window();
    int x = 0;
    int y = 0;
    Window child = 0;
    // Only the top-level window is looked up, and mapTo adds the widget's place in it: a window at
    // (100, 50) with a widget at (10, 20) gives (110, 70).
    XTranslateCoordinates(m_display, window->winId(), DefaultRootWindow(m_display), 0, 0, &x, &y,
                          &child);
    return QRect(QPoint(x, y) + widget.mapTo(window, QPoint(0, 0)), widget.size());
}

bool XScreen::viewable(const QWidget& window) const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(m_display, window.winId(), &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// The child of the root that holds the window: the window manager's frame around it, or the
// window itself when nothing frames it.
unsigned long XScreen::frameOf(unsigned long window) const {
    const Window root = DefaultRootWindow(m_display);
    for (;;) {
        Window parent = 0;
        childrenOf(m_display, window, &parent);
        // A parent of 0 means the query failed, or that window is the root itself; the climb ends
        // there too.
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

std::vector<const QWidget*> XScreen::stacking(const std::vector<const QWidget*>& windows) const {
    std::vector<std::pair<unsigned long, const QWidget*>> frames;
    for (const QWidget* window : windows) {
        if (viewable(*window))
            frames.emplace_back(frameOf(window->winId()), window);
    }
    // Read after the frames were found: a frame dropped in between is missing from this list, and
    // its window is left out.
    const std::vector<Window> bottomFirst = childrenOf(m_display, DefaultRootWindow(m_display));
    std::vector<const QWidget*> topmostFirst;
    for (auto it = bottomFirst.rbegin(); it != bottomFirst.rend(); ++it) {
        for (const auto& [frame, window] : frames) {
            if (frame == *it)
                topmostFirst.push_back(window);
        }
    }
    return topmostFirst;
}

int inkPixels(const QImage& picture) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y)];
    }
    if (counts.isEmpty())
        return 0;
    QRgb common = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    // Whole colours are weighed against the common one: with 90 white pixels, 6 black and 4 of
    // grey 230, ink is 6.
    int ink = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (distinct(it.key(), common))
            ink += it.value();
    }
    return ink;
}

double differingShare(const QImage& a, const QImage& b) {
    // A null picture counts as wholly different, even from another null one, which also keeps the
    // division below from having a zero divisor.
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += distinct(a.pixel(x, y), b.pixel(x, y)) ? 1 : 0;
    }
    return double(differing) / (double(a.width()) * a.height());
}

}  // namespace urna::test
