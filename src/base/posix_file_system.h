// The file system as the kernel gives it: each call is the system call it is named after, tried
// again where a signal interrupted it, and nothing more.
#pragma once

#include "base/file_system.h"

namespace urna {

class PosixFileSystem final : public FileSystem {
public:
    bool readFile(const std::string& path, std::string& bytes) override;
    std::optional<FileStatus> status(const std::string& path) override;
    std::optional<FileStatus> linkStatus(const std::string& path) override;
    bool mayWrite(const std::string& path) override;
    bool listFolder(const std::string& folder, const FolderVisitor& visit) override;

    std::unique_ptr<WritableFile> createFile(const std::string& path, unsigned mode) override;
    std::unique_ptr<WritableFile> createUnnamedFile(const std::string& folder,
                                                    unsigned mode) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool link(const std::string& from, const std::string& to) override;
    bool remove(const std::string& path) override;
    bool makeFolder(const std::string& path, unsigned mode) override;
    bool removeFolder(const std::string& path) override;
    bool setMode(const std::string& path, unsigned mode) override;
    bool syncFolder(const std::string& folder) override;
    std::unique_ptr<FolderLock> lockFolder(const std::string& folder) override;
};

}  // namespace urna
