// A clock for the idle watch that moves only when the test moves it: its alarm rings inside
// advance, once the time has come.
#pragma once

#include <functional>
#include <utility>

#include "ui/idle_watch.h"

namespace urna::test {

class ManualClock : public IdleClock {
public:
    TimePoint now() const override { return m_now; }
    void wakeAt(TimePoint when, std::function<void()> alarm) override {
        m_alarmAt = when;
        m_alarm = std::move(alarm);
    }
    void cancelAlarm() override { m_alarm = {}; }

    void advance(std::chrono::milliseconds by) {
        m_now += by;
        while (m_alarm && m_now >= m_alarmAt)
            std::exchange(m_alarm, {})();
    }

private:
    TimePoint m_now{};
    TimePoint m_alarmAt{};
    std::function<void()> m_alarm;
};

}  // namespace urna::test
