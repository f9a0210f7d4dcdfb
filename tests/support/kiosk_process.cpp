/*
 * Runs the built kiosk as a real process from a copy in the test's folder, without a display.
 * waitUntilLocked polls until that process holds the lock on the folder or has ended, and stop
 * signals and reaps it. m_pid is -1 once the child has been reaped, so it is not signalled or
 * waited for again.
 */
#include "support/kiosk_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace urna::test {
namespace {

// Whether /proc/locks lists a flock that pid holds on the inode at path.
bool holdsFlock(pid_t pid, const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    char inode[64];
    // Spelled as /proc/locks does, with the device in hexadecimal and the inode in decimal: device
    // 8, 1 and inode 1234 give "08:01:1234".
    std::snprintf(inode, sizeof inode, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, owner, device;
        fields >> number >> kind >> advisory >> mode >> owner >> device;
        // The owner is compared too, so a lock that another process holds on the same folder does
        // not count.
        if (kind == "FLOCK" && owner == std::to_string(pid) && device == inode)
            return true;
    }
    return false;
}

}  // namespace

std::string builtKioskExecutable() {
    return URNA_PATH;
}

KioskProcess::KioskProcess(const KioskDir& dir, const std::string& stderrPath) : m_dir(dir) {
    // Overwriting lets a test start a kiosk again in the same folder.
    std::filesystem::copy_file(builtKioskExecutable(), dir.exePath(),
                               std::filesystem::copy_options::overwrite_existing);
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!stderrPath.empty()) {
            const int fd = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
                ::dup2(fd, STDERR_FILENO);
        }
        ::execl(dir.exePath().c_str(), "urna", static_cast<char*>(nullptr));
        ::_exit(127);
    }
}

KioskProcess::~KioskProcess() {
    if (m_pid > 0)
        stop(SIGKILL);
}

bool KioskProcess::waitUntilLocked() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (holdsFlock(m_pid, m_dir.folder()))
            return true;
        int status = 0;
        // WNOHANG gives 0 while the child runs, so a kiosk that exits early ends the wait at once
        // instead of after 20 seconds.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // On a timeout the child still runs, and m_pid stays set for stop or the destructor.
    return false;
}

int KioskProcess::stop(int signal) {
    if (m_pid <= 0)
        return -1;
    ::kill(m_pid, signal);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    // This is the raw wait status, to be read with WIFEXITED and the like, not an exit code.
    return status;
}

}  // namespace urna::test
