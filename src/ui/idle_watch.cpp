#include "ui/idle_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace urna {

SteadyIdleClock::SteadyIdleClock() : m_timer(std::make_unique<QTimer>()) {
    m_timer->setSingleShot(true);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        if (m_alarm)
            std::exchange(m_alarm, {})();
    });
}

SteadyIdleClock::~SteadyIdleClock() = default;

IdleClock::TimePoint SteadyIdleClock::now() const {
    return std::chrono::steady_clock::now();
}

void SteadyIdleClock::wakeAt(TimePoint when, std::function<void()> alarm) {
    m_alarm = std::move(alarm);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when - now());
    m_timer->start(std::max(wait, std::chrono::milliseconds(0)));
}

void SteadyIdleClock::cancelAlarm() {
    m_timer->stop();
    m_alarm = {};
}

IdleWatch::IdleWatch(IdleClock& clock, std::chrono::milliseconds limit,
                     std::function<void()> onIdle)
    : m_clock(clock), m_limit(limit), m_onIdle(std::move(onIdle)), m_lastInput(clock.now()) {
    QCoreApplication::instance()->installEventFilter(this);
    arm();
}

IdleWatch::~IdleWatch() {
    m_clock.cancelAlarm();
}

// Every key press and click of the program passes here, before its window gets it.
bool IdleWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_lastInput = m_clock.now();
            if (!m_armed)
                arm();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void IdleWatch::arm() {
    m_armed = true;
    m_clock.wakeAt(m_lastInput + m_limit, [this] { alarmRang(); });
}

// Input since the alarm was set moves the time on rather than the alarm, so that a key press costs
// no timer.
void IdleWatch::alarmRang() {
    m_armed = false;
    if (m_clock.now() < m_lastInput + m_limit) {
        arm();
        return;
    }
    m_onIdle();
}

}  // namespace urna
