// The first moment the event loop is about to wait after a window has been exposed, and so
// painted: the end of a start-up as its user sees it. Work that start-up need not wait for begins
// there. Header-only, so that programs without the kiosk's library can use it too.
#pragma once

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <utility>

namespace urna {

class FirstIdle : public QObject {
public:
    // Calls work once, at the first idle moment after window's first exposure. window must have
    // been shown; it owns the watcher.
    FirstIdle(QWidget& window, std::function<void()> work)
        : QObject(&window), m_work(std::move(work)) {
        window.windowHandle()->installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &FirstIdle::aboutToBlock);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose)
            m_exposed = true;  // the window paints while this event is delivered
        return QObject::eventFilter(watched, event);
    }

private:
    void aboutToBlock() {
        if (!m_exposed || !m_work)
            return;
        std::exchange(m_work, {})();
    }

    std::function<void()> m_work;
    bool m_exposed = false;
};

}  // namespace urna
