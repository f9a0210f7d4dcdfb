// Everything the folder store asks of the operating system's files, in one small interface: the
// real one (PosixFileSystem) in production, and one that fails on purpose in tests. Every call
// reports a refusal as the system call would: false, nothing or nullptr, with errno set.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace urna {

struct FileStatus {
    unsigned mode = 0;  // the file's type and permission bits, as st_mode
    uid_t owner = 0;
    gid_t group = 0;
    dev_t device = 0;
    ino_t inode = 0;

    bool isRegular() const { return S_ISREG(mode); }
    bool isFolder() const { return S_ISDIR(mode); }
};

// A file open for writing. Destroyed before close(), it closes the file and keeps errno.
class WritableFile {
public:
    virtual ~WritableFile() = default;
    // Writes all of bytes at the end of what was written so far.
    virtual bool write(std::string_view bytes) = 0;
    // Makes what was written durable (the file's data, not its name).
    virtual bool sync() = 0;
    virtual bool setMode(unsigned mode) = 0;
    virtual bool setOwner(uid_t owner, gid_t group) = 0;
    // Gives a file made by createUnnamedFile the name path; a name that is taken is refused
    // (EEXIST). ENOENT: the file cannot be named here; EPERM or EOPNOTSUPP: no hard links.
    virtual bool linkAs(const std::string& path) = 0;
    virtual bool close() = 0;
};

// Held while it lives; the kernel drops it with the process.
class FolderLock {
public:
    virtual ~FolderLock() = default;
};

// Called for every name in a folder but "." and ".."; returning false ends the listing.
using FolderVisitor = std::function<bool(std::string_view name)>;

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The bytes of a regular file. A folder in its place is refused with EISDIR, any other kind of
    // file (a FIFO would hang the reader) with EINVAL, a missing file with ENOENT.
    virtual bool readFile(const std::string& path, std::string& bytes) = 0;
    // The file's status, following a symbolic link.
    virtual std::optional<FileStatus> status(const std::string& path) = 0;
    // The status of the name itself, a symbolic link included.
    virtual std::optional<FileStatus> linkStatus(const std::string& path) = 0;
    // Whether this process may write the file, by its effective ids.
    virtual bool mayWrite(const std::string& path) = 0;
    // Visits the names of the folder in the order the system lists them; false when the folder
    // cannot be read (a listing ended by the visitor is no failure).
    virtual bool listFolder(const std::string& folder, const FolderVisitor& visit) = 0;

    // Creates a new file exclusively (EEXIST when the name is taken); the umask applies to mode.
    virtual std::unique_ptr<WritableFile> createFile(const std::string& path, unsigned mode) = 0;
    // Creates a file without a name in the folder, to be named by linkAs once it is whole.
    // EOPNOTSUPP, EISDIR or EINVAL: the folder's file system makes no such files.
    virtual std::unique_ptr<WritableFile> createUnnamedFile(const std::string& folder,
                                                            unsigned mode) = 0;
    // Replaces to by from in one step.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    // A second name for the file; a name that is taken is refused.
    virtual bool link(const std::string& from, const std::string& to) = 0;
    virtual bool remove(const std::string& path) = 0;
    virtual bool makeFolder(const std::string& path, unsigned mode) = 0;
    // Removes an empty folder only.
    virtual bool removeFolder(const std::string& path) = 0;
    virtual bool setMode(const std::string& path, unsigned mode) = 0;
    // Makes the names that changed in the folder durable.
    virtual bool syncFolder(const std::string& folder) = 0;
    // An advisory lock on the folder, taken at once or refused (EWOULDBLOCK: another process
    // holds it).
    virtual std::unique_ptr<FolderLock> lockFolder(const std::string& folder) = 0;
};

// The operating system's own file system: what the store uses unless it is given another.
FileSystem& systemFileSystem();

}  // namespace urna
