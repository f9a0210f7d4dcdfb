#include "election/voter_markers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "election/error.h"
#include "election/folder_case_index.h"
#include "election/paths.h"

namespace urna {
namespace {

constexpr std::string_view kMarkerExtension = ".txt";
constexpr std::string_view kRefusedNameCause = "A file name cannot contain \\, / or :";

// Where the file system has no unnamed files, a marker is written under a temporary name first.
// The name ends in ".tmp", never in ".txt" (in any letter case), so no voter's name forms it and no
// marker lookup can take it for a marker.
constexpr std::string_view kTemporaryPrefix = ".marker-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr size_t kTemporaryRandomLength = 6;
constexpr std::string_view kTemporaryAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Held while this process has a named temporary in the voters folder, so that the removal of
// leftovers never takes one that is being written.
std::mutex g_namedTemporaries;

bool isMarkerTemporary(std::string_view name) {
    if (name.size() != kTemporaryPrefix.size() + kTemporaryRandomLength + kTemporarySuffix.size() ||
        !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
        return false;
    }
    const std::string_view random = name.substr(kTemporaryPrefix.size(), kTemporaryRandomLength);
    return random.find_first_not_of(kTemporaryAlphabet) == std::string_view::npos;
}

std::string randomTemporaryName() {
    unsigned char random[kTemporaryRandomLength] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // Without the kernel's randomness, the process and a counter still make the name unlikely
        // to be taken; a taken one is only tried again.
        static std::atomic<unsigned> counter = 0;
        const unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + counter++;
        for (size_t i = 0; i < kTemporaryRandomLength; ++i)
            random[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string name(kTemporaryPrefix);
    for (const unsigned char byte : random)
        name += kTemporaryAlphabet[byte % kTemporaryAlphabet.size()];
    name += kTemporarySuffix;
    return name;
}

// UTF-8 holds these bytes only as themselves, never inside another character.
bool formsNoPath(std::string_view utf8Name) {
    return utf8Name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos;
}

Error markerError(const std::string& path, int error) {
    return cannotCreateFileError(path, std::strerror(error));
}

// Why the voters folder takes no new file, or 0. A folder without any write permission bit is
// read-only for everyone, also for a process whose privileges would let it write anyway.
int folderRefusal(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return EACCES;
    return 0;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

bool isRegularFile(const struct stat& st) {
    return S_ISREG(st.st_mode);
}

// A regular file in the voters folder whose name equals fileName but for letter case.
bool caseVariantExists(const std::string& folder, std::string_view fileName) {
    for (const std::string& name : caseVariantsInFolder(folder, fileName)) {
        struct stat st {};
        if (name != fileName && ::stat((folder + name).c_str(), &st) == 0 && isRegularFile(st))
            return true;
    }
    return false;
}

// Creates a new temporary in the voters folder, exclusively; the kernel applies the umask.
int createTemporary(const std::string& folder, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + randomTemporaryName();
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Where no hard link can be made, the marker itself is created exclusively and filled; a crash
// between the two can leave it empty, which still counts as the voter's check-in.
void writeMarkerInPlace(const std::string& folder, const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw markerError(path, errno);
    if (!writeAll(fd, kMarkerContent) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        throw markerError(path, error);
    }
    if (::close(fd) != 0 || !syncFolder(folder)) {
        const int error = errno;
        ::unlink(path.c_str());
        throw markerError(path, error);
    }
}

void removeIfLeftover(int folderFd, std::string_view name) {
    if (!isMarkerTemporary(name))
        return;
    const std::lock_guard lock(g_namedTemporaries);
    ::unlinkat(folderFd, std::string(name).c_str(), 0);
}

bool isNoHardLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP;
}

enum class Written { Done, NoUnnamedFiles, NoHardLinks };

// Gives the unnamed file a name in its folder; false with errno set when that fails.
bool linkUnnamed(int fd, const std::string& path) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != ENOENT)
        return false;
    // No /proc: the direct way needs a privilege that a kiosk rarely has.
    return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

// Writes the marker into a file without a name in the voters folder, syncs it and links it to the
// marker's name: no name is ever in the folder before the whole marker is, so a crash leaves
// nothing behind and there is nothing to clean up at start-up. NoUnnamedFiles, with nothing done,
// where the file system cannot do this.
Written writeThroughUnnamedFile(const std::string& folder, const std::string& path) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return Written::NoUnnamedFiles;
        throw markerError(path, errno);
    }
    if (!writeAll(fd, kMarkerContent) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        throw markerError(path, error);
    }
    // link, unlike rename, refuses a name that is taken, so the marker stays exclusive.
    if (!linkUnnamed(fd, path)) {
        const int error = errno;
        ::close(fd);
        if (error == ENOENT)
            return Written::NoUnnamedFiles;  // no way to name it here
        if (isNoHardLinks(error))
            return Written::NoHardLinks;
        throw markerError(path, error);
    }
    if (::close(fd) != 0 || !syncFolder(folder)) {
        const int error = errno;
        ::unlink(path.c_str());
        throw markerError(path, error);
    }
    return Written::Done;
}

}  // namespace

std::string markerDisplayPath(std::string_view exePath, std::string_view utf8Name) {
    return votersFolder(exePath) + std::string(utf8Name) + std::string(kMarkerExtension);
}

std::optional<std::string> markerPath(std::string_view exePath, std::string_view utf8Name) {
    if (formsNoPath(utf8Name))
        return std::nullopt;
    return markerDisplayPath(exePath, utf8Name);
}

bool voterMarkerExists(std::string_view exePath, std::string_view utf8Name) {
    const auto path = markerPath(exePath, utf8Name);
    if (!path)
        return false;
    // The exact name first: a voter's usual spelling costs one stat, however full the folder.
    struct stat st {};
    if (::stat(path->c_str(), &st) == 0) {
        if (isRegularFile(st))
            return true;
    } else if (errno == ENAMETOOLONG) {
        return false;  // no marker can have it: its write is refused as too long
    }
    return caseVariantExists(votersFolder(exePath), ExtractFileName(*path));
}

void writeVoterMarker(std::string_view exePath, std::string_view utf8Name) {
    const auto path = markerPath(exePath, utf8Name);
    if (!path)
        throw cannotCreateFileError(markerDisplayPath(exePath, utf8Name), kRefusedNameCause);

    const std::string folder = votersFolder(exePath);
    if (const int refusal = folderRefusal(folder))
        throw markerError(*path, refusal);

    // The marker appears with all its bytes or not at all: a process killed half-way through must
    // not leave an empty marker, which would still refuse the voter but hold no content.
    switch (writeThroughUnnamedFile(folder, *path)) {
        case Written::Done:
            return;
        case Written::NoHardLinks:
            writeMarkerInPlace(folder, *path);
            return;
        case Written::NoUnnamedFiles:
            break;
    }
    const std::lock_guard lock(g_namedTemporaries);
    std::string temporary;
    const int fd = createTemporary(folder, temporary);
    if (fd < 0)
        throw markerError(*path, errno);
    if (!writeAll(fd, kMarkerContent) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        throw markerError(*path, error);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw markerError(*path, error);
    }
    // link, unlike rename, refuses a name that is taken, so the marker stays exclusive.
    if (::link(temporary.c_str(), path->c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        if (isNoHardLinks(error)) {
            writeMarkerInPlace(folder, *path);
            return;
        }
        throw markerError(*path, error);
    }
    ::unlink(temporary.c_str());
    if (!syncFolder(folder)) {
        const int error = errno;
        ::unlink(path->c_str());
        throw markerError(*path, error);
    }
}

void prepareVoterLookups(std::string_view exePath) {
    indexFolderInBackground(votersFolder(exePath), removeIfLeftover);
}

std::vector<std::string> staleMarkerTemporaries(std::string_view exePath) {
    std::vector<std::string> found;
    const std::string folder = votersFolder(exePath);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return found;
    while (const dirent* entry = ::readdir(dir)) {
        if (isMarkerTemporary(entry->d_name))
            found.push_back(folder + entry->d_name);
    }
    ::closedir(dir);
    return found;
}

void removeStaleMarkerTemporaries(std::string_view exePath) {
    for (const std::string& path : staleMarkerTemporaries(exePath)) {
        const std::lock_guard lock(g_namedTemporaries);
        ::unlink(path.c_str());
    }
}

}  // namespace urna
