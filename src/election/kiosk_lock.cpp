#include "election/kiosk_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "election/paths.h"

namespace urna {

KioskLock::KioskLock(std::string_view exePath) : m_folder(ExtractFilePath(exePath)) {
    if (m_folder.empty())
        m_folder = "./";
    const int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        m_error = errno == EWOULDBLOCK ? kHeldElsewhere : errno;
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
