// Calls its work when the program has gone a given time without a key press or a mouse click in
// any of its windows.
#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace urna {

// The time the idle watch goes by, with one alarm. Tests move a clock of their own by hand.
class IdleClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~IdleClock() = default;
    virtual TimePoint now() const = 0;
    // Calls alarm once, at when or later; a new call replaces an alarm not yet called.
    virtual void wakeAt(TimePoint when, std::function<void()> alarm) = 0;
    virtual void cancelAlarm() = 0;
};

// The system's steady clock; its alarm is a timer of the event loop.
class SteadyIdleClock : public IdleClock {
public:
    SteadyIdleClock();
    ~SteadyIdleClock() override;

    TimePoint now() const override;
    void wakeAt(TimePoint when, std::function<void()> alarm) override;
    void cancelAlarm() override;

private:
    std::unique_ptr<QTimer> m_timer;
    std::function<void()> m_alarm;
};

class IdleWatch : public QObject {
public:
    // Calls onIdle once the application has seen no key press or click for limit, and again after
    // each later spell of that length; the time counts from now.
    IdleWatch(IdleClock& clock, std::chrono::milliseconds limit, std::function<void()> onIdle);
    ~IdleWatch() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arm();
    void alarmRang();

    IdleClock& m_clock;
    std::chrono::milliseconds m_limit;
    std::function<void()> m_onIdle;
    IdleClock::TimePoint m_lastInput;
    bool m_armed = false;
};

}  // namespace urna
