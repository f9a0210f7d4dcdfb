/*
 * Carries out the file system interface with Linux system calls and hands out open files and
 * folder locks as objects that own their descriptor. Failures come back as false, null or an empty
 * optional with the cause left in errno, so callers must read errno before making another call. A
 * new file comes from createFile or createUnnamedFile, is filled through the returned object, then
 * synced and closed; an unnamed one gets its name from linkAs while still open. Syncing a file
 * covers its content, while syncFolder covers the names in its folder.
 */
#include "base/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace urna {
namespace {

// Closes fd keeping errno, for the clean-up of a failure path.
void closeKeepingErrno(int fd) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

// The braces fill FileStatus by position, so this order must match the order of its members.
FileStatus statusOf(const struct stat& st) {
    return {st.st_mode, st.st_uid, st.st_gid, st.st_dev, st.st_ino};
}

class PosixFile final : public WritableFile {
public:
    explicit PosixFile(int fd) : m_fd(fd) {}
    // Covers a file dropped without close(); the result of that close is lost, so a caller that
    // needs it must call close() itself.
    ~PosixFile() override {
        if (m_fd >= 0)
            closeKeepingErrno(m_fd);
    }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    bool write(std::string_view bytes) override {
        // One call may take only part of the bytes: if 4 of 10 are written, the prefix is dropped
        // and the next round offers the other 6. Empty input succeeds without a system call.
        while (!bytes.empty()) {
            const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                // A return of 0 sets no errno, so one is supplied here; otherwise the caller would
                // report a stale cause.
                if (written == 0)
                    errno = EIO;
                return false;
            }
            bytes.remove_prefix(static_cast<size_t>(written));
        }
        return true;
    }

    bool sync() override { return ::fsync(m_fd) == 0; }
    // Unlike the mode given at creation, fchmod is not reduced by the umask.
    bool setMode(unsigned mode) override { return ::fchmod(m_fd, mode) == 0; }
    bool setOwner(uid_t owner, gid_t group) override { return ::fchown(m_fd, owner, group) == 0; }

    bool linkAs(const std::string& path) override {
        char self[64];
        // The /proc entry is a symbolic link to the open file, and AT_SYMLINK_FOLLOW links the
        // file itself, not that entry. An existing path is not replaced: the call fails with
        // EEXIST.
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != ENOENT)
            return false;
        // No /proc: the direct way needs a privilege that a kiosk rarely has.
        return ::linkat(m_fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
    }

    bool close() override {
        if (m_fd < 0) {
            errno = EBADF;
            return false;
        }
        const int fd = m_fd;
        // Cleared before the call, so the destructor cannot close the same number again, which
        // another thread may have been given by then. Even a failed close is not retried, as Linux
        // has already freed the descriptor.
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

class PosixFolderLock final : public FolderLock {
public:
    explicit PosixFolderLock(int fd) : m_fd(fd) {}
    // Closing the descriptor is what gives up the flock.
    ~PosixFolderLock() override { closeKeepingErrno(m_fd); }
    PosixFolderLock(const PosixFolderLock&) = delete;
    PosixFolderLock& operator=(const PosixFolderLock&) = delete;

private:
    int m_fd;
};

std::unique_ptr<WritableFile> fileOrNull(int fd) {
    if (fd < 0)
        return nullptr;
    return std::make_unique<PosixFile>(fd);
}

}  // namespace

bool PosixFileSystem::readFile(const std::string& path, std::string& bytes) {
    // O_NONBLOCK: a FIFO in the file's place must not hang the reader; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        closeKeepingErrno(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after the close, which could otherwise overwrite it.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            closeKeepingErrno(fd);
            return false;
        }
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    // Handed over only after a complete read, so a failure midway leaves the caller's string
    // untouched.
    bytes = std::move(content);
    return true;
}

std::optional<FileStatus> PosixFileSystem::status(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return statusOf(st);
}

std::optional<FileStatus> PosixFileSystem::linkStatus(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return statusOf(st);
}

bool PosixFileSystem::mayWrite(const std::string& path) {
    // AT_EACCESS checks with the effective user and group, the ones that opening a file uses,
    // instead of the real ones.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool PosixFileSystem::listFolder(const std::string& folder, const FolderVisitor& visit) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // A visitor that returns false ends the listing early, which still counts as success. The
        // name points into the directory entry, so a visitor must copy it to keep it.
        if (!visit(name))
            break;
    }
    ::closedir(dir);
    return true;
}

std::unique_ptr<WritableFile> PosixFileSystem::createFile(const std::string& path, unsigned mode) {
    // O_EXCL makes creation fail with EEXIST if the name is taken, so an existing file is never
    // opened or truncated.
    return fileOrNull(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
}

std::unique_ptr<WritableFile> PosixFileSystem::createUnnamedFile(const std::string& folder,
                                                                 unsigned mode) {
    // The file has no name and vanishes when closed unless linkAs has named it.
    return fileOrNull(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
}

bool PosixFileSystem::rename(const std::string& from, const std::string& to) {
    // Replaces an existing target in one step, whereas link below refuses one.
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool PosixFileSystem::link(const std::string& from, const std::string& to) {
    return ::link(from.c_str(), to.c_str()) == 0;
}

bool PosixFileSystem::remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool PosixFileSystem::makeFolder(const std::string& path, unsigned mode) {
    return ::mkdir(path.c_str(), mode) == 0;
}

bool PosixFileSystem::removeFolder(const std::string& path) {
    return ::rmdir(path.c_str()) == 0;
}

bool PosixFileSystem::setMode(const std::string& path, unsigned mode) {
    return ::chmod(path.c_str(), mode) == 0;
}

bool PosixFileSystem::syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    closeKeepingErrno(fd);
    return synced;
}

std::unique_ptr<FolderLock> PosixFileSystem::lockFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // LOCK_NB returns at once when another holder has the lock, giving null with EWOULDBLOCK; only
    // an interrupted call is repeated.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            closeKeepingErrno(fd);
            return nullptr;
        }
    }
    return std::make_unique<PosixFolderLock>(fd);
}

FileSystem& systemFileSystem() {
    // Never destroyed: a worker thread may still list a folder while the program exits.
    static PosixFileSystem* const system = new PosixFileSystem;
    return *system;
}

}  // namespace urna
