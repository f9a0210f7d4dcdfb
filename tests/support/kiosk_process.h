// The real urna program running in a kiosk folder as a second process: a copy of the built
// executable (so that the folder it finds beside itself is the test's), drawn offscreen.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/kiosk_dir.h"

namespace urna::test {

// The built urna executable (set by the build).
std::string builtKioskExecutable();

class KioskProcess {
public:
    // Copies urna into the folder as its exePath and starts it there; its standard error goes to
    // the file stderrPath when one is given.
    explicit KioskProcess(const KioskDir& dir, const std::string& stderrPath = {});
    // Kills the process if it still runs.
    ~KioskProcess();
    KioskProcess(const KioskProcess&) = delete;
    KioskProcess& operator=(const KioskProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // Waits (up to a few seconds) until the process holds the lock of its folder, as the kernel
    // lists it; false when it does not get there or ends first.
    bool waitUntilLocked();
    // Sends the signal and waits for the end; returns the wait status.
    int stop(int signal);

private:
    const KioskDir& m_dir;
    pid_t m_pid = -1;
};

}  // namespace urna::test
