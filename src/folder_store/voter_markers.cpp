#include "folder_store/voter_markers.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/atomic_file.h"
#include "base/error.h"
#include "folder_store/folder_case_index.h"
#include "folder_store/paths.h"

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
int folderRefusal(FileSystem& fileSystem, const std::string& folder) {
    const std::optional<FileStatus> status = fileSystem.status(folder);
    if (!status)
        return errno;
    if (!status->isFolder())
        return ENOTDIR;
    if ((status->mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return EACCES;
    return 0;
}

bool isRegularFile(FileSystem& fileSystem, const std::string& path) {
    const std::optional<FileStatus> status = fileSystem.status(path);
    return status && status->isRegular();
}

// A regular file in the voters folder whose name equals fileName but for letter case.
bool caseVariantExists(FileSystem& fileSystem, const std::string& folder,
                       std::string_view fileName) {
    for (const std::string& name : caseVariantsInFolder(folder, fileName, fileSystem)) {
        if (name != fileName && isRegularFile(fileSystem, folder + name))
            return true;
    }
    return false;
}

// Creates a new temporary in the voters folder, exclusively; the umask applies.
std::unique_ptr<WritableFile> createTemporary(FileSystem& fileSystem, const std::string& folder,
                                              std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + randomTemporaryName();
        std::unique_ptr<WritableFile> file = fileSystem.createFile(temporary, kNewFileMode);
        if (file != nullptr || errno != EEXIST)
            return file;
    }
    return nullptr;
}

// Where no hard link can be made, the marker itself is created exclusively and filled; a crash
// between the two can leave it empty, which still counts as the voter's check-in.
void writeMarkerInPlace(FileSystem& fileSystem, const std::string& folder,
                        const std::string& path) {
    std::unique_ptr<WritableFile> file = fileSystem.createFile(path, kNewFileMode);
    if (file == nullptr)
        throw markerError(path, errno);
    if (!file->write(kMarkerContent) || !file->sync()) {
        const int error = errno;
        file.reset();
        fileSystem.remove(path);
        throw markerError(path, error);
    }
    if (!file->close() || !fileSystem.syncFolder(folder)) {
        const int error = errno;
        fileSystem.remove(path);
        throw markerError(path, error);
    }
}

void removeIfLeftover(FileSystem& fileSystem, const std::string& folder, std::string_view name) {
    if (!isMarkerTemporary(name))
        return;
    const std::lock_guard lock(g_namedTemporaries);
    fileSystem.remove(folder + std::string(name));
}

bool isNoHardLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP;
}

enum class Written { Done, NoUnnamedFiles, NoHardLinks };

// Writes the marker into a file without a name in the voters folder, syncs it and links it to the
// marker's name: no name is ever in the folder before the whole marker is, so a crash leaves
// nothing behind and there is nothing to clean up at start-up. NoUnnamedFiles, with nothing done,
// where the file system cannot do this.
Written writeThroughUnnamedFile(FileSystem& fileSystem, const std::string& folder,
                                const std::string& path) {
    std::unique_ptr<WritableFile> file = fileSystem.createUnnamedFile(folder, kNewFileMode);
    if (file == nullptr) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            return Written::NoUnnamedFiles;
        throw markerError(path, errno);
    }
    if (!file->write(kMarkerContent) || !file->sync())
        throw markerError(path, errno);  // the file closes keeping errno
    // link, unlike rename, refuses a name that is taken, so the marker stays exclusive.
    if (!file->linkAs(path)) {
        const int error = errno;
        file.reset();
        if (error == ENOENT)
            return Written::NoUnnamedFiles;  // no way to name it here
        if (isNoHardLinks(error))
            return Written::NoHardLinks;
        throw markerError(path, error);
    }
    if (!file->close() || !fileSystem.syncFolder(folder)) {
        const int error = errno;
        fileSystem.remove(path);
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

bool voterMarkerExists(std::string_view exePath, std::string_view utf8Name,
                       FileSystem& fileSystem) {
    const auto path = markerPath(exePath, utf8Name);
    if (!path)
        return false;
    // The exact name first: a voter's usual spelling costs one stat, however full the folder.
    if (const std::optional<FileStatus> status = fileSystem.status(*path)) {
        if (status->isRegular())
            return true;
    } else if (errno == ENAMETOOLONG) {
        return false;  // no marker can have it: its write is refused as too long
    }
    return caseVariantExists(fileSystem, votersFolder(exePath), ExtractFileName(*path));
}

void writeVoterMarker(std::string_view exePath, std::string_view utf8Name, FileSystem& fileSystem) {
    const auto path = markerPath(exePath, utf8Name);
    if (!path)
        throw cannotCreateFileError(markerDisplayPath(exePath, utf8Name), kRefusedNameCause);

    const std::string folder = votersFolder(exePath);
    if (const int refusal = folderRefusal(fileSystem, folder))
        throw markerError(*path, refusal);

    // The marker appears with all its bytes or not at all: a process killed half-way through must
    // not leave an empty marker, which would still refuse the voter but hold no content.
    switch (writeThroughUnnamedFile(fileSystem, folder, *path)) {
        case Written::Done:
            return;
        case Written::NoHardLinks:
            writeMarkerInPlace(fileSystem, folder, *path);
            return;
        case Written::NoUnnamedFiles:
            break;
    }
    const std::lock_guard lock(g_namedTemporaries);
    std::string temporary;
    std::unique_ptr<WritableFile> file = createTemporary(fileSystem, folder, temporary);
    if (file == nullptr)
        throw markerError(*path, errno);
    if (!file->write(kMarkerContent) || !file->sync()) {
        const int error = errno;
        file.reset();
        fileSystem.remove(temporary);
        throw markerError(*path, error);
    }
    if (!file->close()) {
        const int error = errno;
        fileSystem.remove(temporary);
        throw markerError(*path, error);
    }
    // link, unlike rename, refuses a name that is taken, so the marker stays exclusive.
    if (!fileSystem.link(temporary, *path)) {
        const int error = errno;
        fileSystem.remove(temporary);
        if (isNoHardLinks(error)) {
            writeMarkerInPlace(fileSystem, folder, *path);
            return;
        }
        throw markerError(*path, error);
    }
    fileSystem.remove(temporary);
    if (!fileSystem.syncFolder(folder)) {
        const int error = errno;
        fileSystem.remove(*path);
        throw markerError(*path, error);
    }
}

void prepareVoterLookups(std::string_view exePath, FileSystem& fileSystem) {
    const std::string folder = votersFolder(exePath);
    indexFolderInBackground(
        folder,
        [&fileSystem, folder](std::string_view name) {
            removeIfLeftover(fileSystem, folder, name);
        },
        fileSystem);
}

std::vector<std::string> staleMarkerTemporaries(std::string_view exePath, FileSystem& fileSystem) {
    std::vector<std::string> found;
    const std::string folder = votersFolder(exePath);
    fileSystem.listFolder(folder, [&](std::string_view name) {
        if (isMarkerTemporary(name))
            found.push_back(folder + std::string(name));
        return true;
    });
    return found;
}

void removeStaleMarkerTemporaries(std::string_view exePath, FileSystem& fileSystem) {
    for (const std::string& path : staleMarkerTemporaries(exePath, fileSystem)) {
        const std::lock_guard lock(g_namedTemporaries);
        fileSystem.remove(path);
    }
}

}  // namespace urna
