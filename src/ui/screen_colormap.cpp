#include "ui/screen_colormap.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWindow>
#include <cstdlib>
#include <memory>

namespace urna {
namespace {

// The default colormap of the screen whose own visual the window has; none (0) when the window
// has another visual (a translucent window's), since a colormap must match its window's visual.
xcb_colormap_t defaultColormapFor(xcb_connection_t* connection, xcb_window_t window) {
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                        nullptr),
        &std::free);
    if (!attributes)
        return 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0;
         xcb_screen_next(&it)) {
        if (it.data->root_visual == attributes->visual)
            return it.data->default_colormap;
    }
    return 0;
}

void giveTheScreensColormap(xcb_connection_t* connection, const QWindow& window) {
    if (window.type() == Qt::ForeignWindow || window.handle() == nullptr)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (const xcb_colormap_t colormap = defaultColormapFor(connection, id))
        xcb_change_window_attributes(connection, id, XCB_CW_COLORMAP, &colormap);
}

// Sees every window of the program come into being on the server, before it is first shown.
class ColormapSetter : public QObject {
public:
    explicit ColormapSetter(xcb_connection_t* connection)
        : QObject(QCoreApplication::instance()), m_connection(connection) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated) {
            if (auto* window = qobject_cast<QWindow*>(watched))
                giveTheScreensColormap(m_connection, *window);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    xcb_connection_t* m_connection;
};

}  // namespace

void useTheScreensColormap() {
    static QPointer<ColormapSetter> setter;  // the application owns it
    if (setter || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr)
        return;
    setter = new ColormapSetter(x11->connection());
    for (const QWindow* window : QGuiApplication::allWindows())
        giveTheScreensColormap(x11->connection(), *window);
}

}  // namespace urna
