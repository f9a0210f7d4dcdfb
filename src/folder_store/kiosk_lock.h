// One kiosk per folder: a running kiosk holds an advisory lock on the folder that holds its
// executable and data files. The kernel drops the lock with the process, so a crash leaves none
// behind. urna-operator takes the same lock before it moves or writes election files.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "base/file_system.h"

namespace urna {

class KioskLock {
public:
    // Takes the lock of the kiosk folder of exePath: tries at once and, while another process holds
    // it, again for up to patience.
    explicit KioskLock(std::string_view exePath,
                       std::chrono::milliseconds patience = std::chrono::milliseconds(0),
                       FileSystem& fileSystem = systemFileSystem());
    ~KioskLock();
    KioskLock(const KioskLock&) = delete;
    KioskLock& operator=(const KioskLock&) = delete;

    bool held() const { return m_lock != nullptr; }
    // Another process holds the lock: a kiosk (or a command) is running on the folder.
    bool heldElsewhere() const { return m_error == kHeldElsewhere; }
    // Why the lock is not held (errno), 0 when it is.
    int error() const { return m_error; }
    // The kiosk folder, ending in "/".
    const std::string& folder() const { return m_folder; }

private:
    static constexpr int kHeldElsewhere = -1;

    std::string m_folder;
    std::unique_ptr<FolderLock> m_lock;
    int m_error = 0;
};

}  // namespace urna
