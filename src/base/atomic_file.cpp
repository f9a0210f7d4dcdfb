#include "base/atomic_file.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <optional>

namespace urna {
namespace {

constexpr unsigned kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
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
bool mayWrite(FileSystem& fileSystem, const std::string& path, const FileStatus& status) {
    if ((status.mode & kAnyWriteBit) == 0) {
        errno = EACCES;
        return false;
    }
    return fileSystem.mayWrite(path);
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
// visit gets each one's path.
template <typename Visit>
void forEachStaleTemporaryOf(FileSystem& fileSystem, const std::string& path, Visit visit) {
    const PathParts parts = splitPath(path);
    if (parts.name.empty())
        return;
    const std::string prefix = temporaryPrefix(parts.name);
    std::vector<std::string> found;
    fileSystem.listFolder(parts.folder, [&](std::string_view name) {
        if (name.size() == prefix.size() + kSuffixLength && name.starts_with(prefix))
            found.push_back(parts.folderPrefix + std::string(name));
        return true;
    });
    for (const std::string& temporary : found)
        visit(temporary);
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

// Creates the temporary exclusively; the umask applies to mode.
std::unique_ptr<WritableFile> createTemporary(FileSystem& fileSystem, const std::string& prefixPath,
                                              unsigned mode, std::string& temporaryPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = prefixPath + randomSuffix();
        std::unique_ptr<WritableFile> file = fileSystem.createFile(temporaryPath, mode);
        if (file != nullptr || errno != EEXIST)
            return file;
    }
    return nullptr;
}

// Fills and syncs the open temporary and gives it the old file's owner and permission bits.
bool fillTemporary(WritableFile& file, std::string_view bytes, const FileStatus* old) {
    if (!file.write(bytes))
        return false;
    if (old != nullptr) {
        if (!file.setMode(old->mode & 07777))
            return false;
        // Best effort: only a privileged process may give the file back to another owner.
        if (old->owner != geteuid() || old->group != getegid())
            file.setOwner(old->owner, old->group);
    }
    return file.sync();
}

}  // namespace

void removeStaleTemporaries(const std::string& path, FileSystem& fileSystem) {
    forEachStaleTemporaryOf(fileSystem, path,
                            [&](const std::string& temporary) { fileSystem.remove(temporary); });
}

std::vector<std::string> staleTemporaries(const std::string& path, FileSystem& fileSystem) {
    std::vector<std::string> found;
    forEachStaleTemporaryOf(fileSystem, path,
                            [&](const std::string& temporary) { found.push_back(temporary); });
    return found;
}

PreparedReplace::PreparedReplace(std::string path, std::string_view bytes, unsigned mode,
                                 FileSystem& fileSystem)
    : m_fileSystem(fileSystem), m_path(std::move(path)) {
    m_error = prepare(bytes, mode) ? 0 : errno;
    if (m_error != 0 && !m_temporary.empty()) {
        m_fileSystem.remove(m_temporary);
        m_temporary.clear();
    }
}

PreparedReplace::~PreparedReplace() {
    if (!m_temporary.empty()) {
        ErrnoKeeper keep;
        m_fileSystem.remove(m_temporary);
    }
}

bool PreparedReplace::prepare(std::string_view bytes, unsigned mode) {
    const auto [folderPrefix, folder, name] = splitPath(m_path);
    m_folder = folder;
    if (name.empty()) {
        errno = EISDIR;
        return false;
    }

    const std::optional<FileStatus> folderStatus = m_fileSystem.status(folder);
    if (!folderStatus)
        return false;
    if (!folderStatus->isFolder()) {
        errno = ENOTDIR;
        return false;
    }
    if (!mayWrite(m_fileSystem, folder, *folderStatus))
        return false;

    const std::optional<FileStatus> old = m_fileSystem.status(m_path);
    if (!old && errno != ENOENT)
        return false;
    if (old) {
        if (old->isFolder()) {
            errno = EISDIR;
            return false;
        }
        if (!mayWrite(m_fileSystem, m_path, *old))
            return false;
    }

    std::unique_ptr<WritableFile> file =
        createTemporary(m_fileSystem, folderPrefix + temporaryPrefix(name),
                        old ? S_IRUSR | S_IWUSR : mode, m_temporary);
    if (file == nullptr) {
        m_temporary.clear();
        return false;
    }
    if (!fillTemporary(*file, bytes, old ? &*old : nullptr))
        return false;  // the file closes keeping errno
    return file->close();
}

bool PreparedReplace::commit() {
    if (m_error != 0 || m_temporary.empty()) {
        errno = m_error != 0 ? m_error : EINVAL;
        return false;
    }
    if (!m_fileSystem.rename(m_temporary, m_path)) {
        m_error = errno;
        return false;
    }
    m_temporary.clear();
    // The rename has replaced the file: the write has happened, whatever the folder's sync says
    // now, so it is not reported as refused (the caller would then hold other bytes in memory than
    // the file does). The sync is tried once more; the folder's next sync makes the name durable.
    if (!m_fileSystem.syncFolder(m_folder))
        m_fileSystem.syncFolder(m_folder);
    return true;
}

bool replaceFileAtomically(const std::string& path, std::string_view bytes, unsigned mode,
                           FileSystem& fileSystem) {
    PreparedReplace replace(path, bytes, mode, fileSystem);
    if (!replace.ready()) {
        errno = replace.error();
        return false;
    }
    return replace.commit();
}

}  // namespace urna
