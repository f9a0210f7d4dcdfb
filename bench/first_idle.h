// The moment a start-up is over: the main window has been exposed (and so painted) and the event
// loop is about to wait for something to do. Both start-up programs end there, so that the
// start-up benchmark times them alike.
#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "ui/first_idle.h"

namespace urna::bench {

// The flag that makes a start-up program print CLOCK_MONOTONIC in nanoseconds at its first idle
// moment, for the parent that started it to subtract its own reading taken before the start.
inline constexpr const char* kReportIdleFlag = "--report-idle";

inline bool hasFlag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0)
            return true;
    }
    return false;
}

// Leaves the event loop at its first idle moment after the shown window's first exposure. A zero
// timer would be too early: it fires before the loop has delivered the exposure and the paint.
class QuitAtFirstIdle {
public:
    QuitAtFirstIdle(QWidget& shownWindow, bool report)
        : m_firstIdle(shownWindow, [report] {
              if (report) {
                  timespec now{};
                  clock_gettime(CLOCK_MONOTONIC, &now);
                  std::printf("%lld\n",
                              static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                  std::fflush(stdout);
              }
              QCoreApplication::quit();
          }) {
        // A window that is never exposed would keep the measuring parent waiting.
        QTimer::singleShot(20000, &m_firstIdle, [] { QCoreApplication::exit(3); });
    }

private:
    FirstIdle m_firstIdle;
};

}  // namespace urna::bench
