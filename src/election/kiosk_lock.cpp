/*
 * Holds an exclusive flock on the executable's folder for as long as the object lives. The
 * constructor does not throw on failure but leaves the reason in m_error, and m_fd is set only
 * once the lock is held.
 */
#include "election/kiosk_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "election/paths.h"

namespace urna {

KioskLock::KioskLock(std::string_view exePath, std::chrono::milliseconds patience)
    : m_folder(ExtractFilePath(exePath)) {
    if (m_folder.empty())
        m_folder = "./";
    const int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int error = 0;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        if (error == EINTR) {
            error = 0;
            continue;
        }
        // The deadline is checked after an attempt, so zero patience still tries once; 25 ms tries
        // at about 0, 10, 20 and 30.
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        error = 0;
    }
    if (error != 0) {
        m_error = error == EWOULDBLOCK ? kHeldElsewhere : error;
        ::close(fd);
        return;
    }
    m_fd = fd;
}

KioskLock::~KioskLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

}  // namespace urna
