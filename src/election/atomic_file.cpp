#include "election/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace urna {
namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr size_t kSuffixLength = 6;  // as mkstemp's "XXXXXX"

std::string temporaryPrefix(std::string_view name) {
    return "." + std::string(name) + ".tmp-";
}

// Keeps errno across the clean-up calls of a failure path.
class ErrnoKeeper {
public:
    ErrnoKeeper() : m_saved(errno) {}
    ~ErrnoKeeper() { errno = m_saved; }
    ErrnoKeeper(const ErrnoKeeper&) = delete;
    ErrnoKeeper& operator=(const ErrnoKeeper&) = delete;

private:
    int m_saved;
};

// Like the read-only attribute: no write bit at all refuses everyone, root included.
bool mayWrite(const std::string& path, const struct stat& st) {
    if ((st.st_mode & kAnyWriteBit) == 0) {
        errno = EACCES;
        return false;
    }
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

struct PathParts {
    std::string folderPrefix;  // up to and including the last "/", or empty
    std::string folder;        // the folder to open: the prefix, or "."
    std::string name;
};

PathParts splitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string folderPrefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string folder = folderPrefix.empty() ? "." : folderPrefix;
    std::string name = path.substr(folderPrefix.size());
    return {std::move(folderPrefix), std::move(folder), std::move(name)};
}

// A commit killed between creating its temporary and the rename leaves the temporary behind.
template <typename Visit>
void forEachStaleTemporaryIn(const std::string& folder, std::string_view name, Visit visit) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const std::string prefix = temporaryPrefix(name);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        if (entryName.size() == prefix.size() + kSuffixLength && entryName.starts_with(prefix))
            visit(dir, entry->d_name);
    }
    closedir(dir);
}

std::string randomSuffix() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[kSuffixLength] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        const auto seed = static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr));
        for (size_t i = 0; i < kSuffixLength; ++i)
            random[i] = static_cast<unsigned char>(seed >> i);
    }
    std::string suffix;
    for (const unsigned char byte : random)
        suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
    return suffix;
}

// Creates the temporary exclusively; the kernel applies the umask to mode.
int createTemporary(const std::string& prefixPath, mode_t mode, std::string& temporaryPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = prefixPath + randomSuffix();
        const int fd = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool syncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    ErrnoKeeper keep;
    close(fd);
    return synced;
}

// Fills and syncs the open temporary and gives it the old file's owner and permission bits.
bool fillTemporary(int fd, std::string_view bytes, const struct stat* old) {
    if (!writeAll(fd, bytes))
        return false;
    if (old != nullptr) {
        if (fchmod(fd, old->st_mode & 07777) != 0)
            return false;
        // Best effort: only a privileged process may give the file back to another owner.
        if (old->st_uid != geteuid() || old->st_gid != getegid()) {
            [[maybe_unused]] const int ignored = fchown(fd, old->st_uid, old->st_gid);
        }
    }
    return fsync(fd) == 0;
}

}  // namespace

void removeStaleTemporaries(const std::string& path) {
    const PathParts parts = splitPath(path);
    if (!parts.name.empty()) {
        forEachStaleTemporaryIn(parts.folder, parts.name,
                                [](DIR* dir, const char* name) { unlinkat(dirfd(dir), name, 0); });
    }
}

std::vector<std::string> staleTemporaries(const std::string& path) {
    std::vector<std::string> found;
    const PathParts parts = splitPath(path);
    if (!parts.name.empty()) {
        forEachStaleTemporaryIn(parts.folder, parts.name, [&](DIR*, const char* name) {
            found.push_back(parts.folderPrefix + name);
        });
    }
    return found;
}

PreparedReplace::PreparedReplace(std::string path, std::string_view bytes, unsigned mode)
    : m_path(std::move(path)) {
    m_error = prepare(bytes, mode) ? 0 : errno;
    if (m_error != 0 && !m_temporary.empty()) {
        unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

PreparedReplace::~PreparedReplace() {
    if (!m_temporary.empty()) {
        ErrnoKeeper keep;
        unlink(m_temporary.c_str());
    }
}

bool PreparedReplace::prepare(std::string_view bytes, unsigned mode) {
    const auto [folderPrefix, folder, name] = splitPath(m_path);
    m_folder = folder;
    if (name.empty()) {
        errno = EISDIR;
        return false;
    }

    struct stat folderStat {};
    if (stat(folder.c_str(), &folderStat) != 0)
        return false;
    if (!S_ISDIR(folderStat.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    if (!mayWrite(folder, folderStat))
        return false;

    struct stat oldStat {};
    const bool exists = stat(m_path.c_str(), &oldStat) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists) {
        if (S_ISDIR(oldStat.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (!mayWrite(m_path, oldStat))
            return false;
    }

    const int fd =
        createTemporary(folderPrefix + temporaryPrefix(name),
                        exists ? S_IRUSR | S_IWUSR : static_cast<mode_t>(mode), m_temporary);
    if (fd < 0) {
        m_temporary.clear();
        return false;
    }
    if (!fillTemporary(fd, bytes, exists ? &oldStat : nullptr)) {
        ErrnoKeeper keep;
        close(fd);
        return false;
    }
    return close(fd) == 0;
}

bool PreparedReplace::commit() {
    if (m_error != 0 || m_temporary.empty()) {
        errno = m_error != 0 ? m_error : EINVAL;
        return false;
    }
    if (rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        m_error = errno;
        return false;
    }
    m_temporary.clear();
    // The rename has replaced the file: the write has happened, whatever the folder's sync says
    // now, so it is not reported as refused (the caller would then hold other bytes in memory than
    // the file does). The sync is tried once more; the folder's next sync makes the name durable.
    if (!syncFolder(m_folder))
        syncFolder(m_folder);
    return true;
}

bool replaceFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
    PreparedReplace replace(path, bytes, mode);
    if (!replace.ready()) {
        errno = replace.error();
        return false;
    }
    return replace.commit();
}

}  // namespace urna
