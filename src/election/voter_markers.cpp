#include "election/voter_markers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "election/codec.h"
#include "election/error.h"
#include "election/folder_case_index.h"
#include "election/paths.h"

namespace urna {
namespace {

constexpr std::string_view kMarkerExtension = ".txt";
constexpr std::string_view kRefusedNameCause = "A file name cannot contain \\, / or :";

bool formsNoPath(std::string_view cp1251Name) {
    return cp1251Name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos;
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

}  // namespace

std::string markerDisplayPath(std::string_view exePath, std::string_view cp1251Name) {
    return votersFolder(exePath) + cp1251ToUtf8(cp1251Name) + std::string(kMarkerExtension);
}

std::optional<std::string> markerPath(std::string_view exePath, std::string_view cp1251Name) {
    if (formsNoPath(cp1251Name))
        return std::nullopt;
    return markerDisplayPath(exePath, cp1251Name);
}

bool voterMarkerExists(std::string_view exePath, std::string_view cp1251Name) {
    const auto path = markerPath(exePath, cp1251Name);
    if (!path)
        return false;
    // The exact name first: a voter's usual spelling costs one stat, however full the folder.
    struct stat st {};
    if (::stat(path->c_str(), &st) == 0) {
        if (isRegularFile(st))
            return true;
    } else if (errno == ENAMETOOLONG) {
        return false;  // its case variants are just as long
    }
    return caseVariantExists(votersFolder(exePath), ExtractFileName(*path));
}

void writeVoterMarker(std::string_view exePath, std::string_view cp1251Name) {
    const auto path = markerPath(exePath, cp1251Name);
    if (!path)
        throw cannotCreateFileError(markerDisplayPath(exePath, cp1251Name), kRefusedNameCause);

    const std::string folder = votersFolder(exePath);
    if (const int refusal = folderRefusal(folder))
        throw markerError(*path, refusal);

    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw markerError(*path, errno);
    if (!writeAll(fd, kMarkerContent) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path->c_str());
        throw markerError(*path, error);
    }
    if (::close(fd) != 0 || !syncFolder(folder)) {
        const int error = errno;
        ::unlink(path->c_str());
        throw markerError(*path, error);
    }
}

}  // namespace urna
