/*
 * Takes the lock on an executable's folder in the constructor, trying again until a deadline, and
 * ends with either m_lock set or m_error telling why not.
 */
#include "folder_store/kiosk_lock.h"

#include <cerrno>
#include <thread>

#include "folder_store/paths.h"

namespace urna {

KioskLock::KioskLock(std::string_view exePath, std::chrono::milliseconds patience,
                     FileSystem& fileSystem)
    : m_folder(ExtractFilePath(exePath)) {
    if (m_folder.empty())
        m_folder = "./";
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!(m_lock = fileSystem.lockFolder(m_folder))) {
        const int error = errno;
        // With a patience of 0 the deadline has come by the first refusal, so there is one try.
        // Errors other than EWOULDBLOCK end the wait at once.
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            m_error = error == EWOULDBLOCK ? kHeldElsewhere : error;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

KioskLock::~KioskLock() = default;

}  // namespace urna
