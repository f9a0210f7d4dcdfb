// The one file a fuzzer process writes its inputs to: made once, reused by every run, removed at
// exit. It lies in a fresh folder inside $URNA_FUZZ_SCRATCH, else /dev/shm when there is one (no
// disk under the many fsyncs of a commit), else $TMPDIR or /tmp. A process that crashes leaves
// its folder behind, which is why fuzz/run gives each run a folder of its own to remove.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace urna::fuzz {

inline std::string& scratchFolder() {
    static std::string folder;
    return folder;
}

inline void removeScratchFolder() {
    const std::string& folder = scratchFolder();
    // The commit's temporaries are gone by then; the file itself is all that may be left.
    std::remove((folder + "/file.ini").c_str());
    ::rmdir(folder.c_str());
}

inline bool isWritableFolder(const char* path) {
    struct stat st {};
    return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(path, W_OK) == 0;
}

inline std::string makeScratchFolder() {
    const char* chosen = std::getenv("URNA_FUZZ_SCRATCH");
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = isWritableFolder(chosen)       ? chosen
                             : isWritableFolder("/dev/shm") ? "/dev/shm"
                             : isWritableFolder(tmp)        ? tmp
                                                            : "/tmp";
    std::string pattern = base + "/urna-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

// The scratch file's path; the file itself may or may not exist.
inline const std::string& scratchPath() {
    static const std::string path = [] {
        scratchFolder() = makeScratchFolder();
        std::atexit(removeScratchFolder);
        return scratchFolder() + "/file.ini";
    }();
    return path;
}

// Replaces the scratch file's content with bytes.
inline void writeScratch(std::string_view bytes) {
    const int fd = ::open(scratchPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror("open scratch file");
        std::abort();
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written <= 0) {
            std::perror("write scratch file");
            std::abort();
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    ::close(fd);
}

// The scratch file's content now.
inline std::string readScratch() {
    std::string content;
    const int fd = ::open(scratchPath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return content;
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    return content;
}

}  // namespace urna::fuzz
