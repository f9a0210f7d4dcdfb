// A file system that fails on purpose, for one store at a time. It passes every call on to the
// real one, in a real folder, and keeps what a power cut would leave: a file's bytes survive once
// the file is synced, a new, renamed or removed name once its folder is synced. On request it
// refuses chosen calls with a chosen errno, stops the machine at a chosen call (tearing a write
// part-way) and brings it back as after a power cut.
//
// What it leaves out: folders it makes or removes, and permission bits, count as durable at once.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/file_system.h"

namespace urna::test {

// The kinds of call, each counted on its own.
enum class FileCall {
    Read,    // readFile
    Status,  // status, linkStatus, mayWrite
    List,
    Create,
    CreateUnnamed,
    Write,
    SyncFile,
    SyncFolder,
    Rename,
    Link,  // link, WritableFile::linkAs
    Remove,
    MakeFolder,
    RemoveFolder,
    SetMode,  // setMode of a path or an open file, setOwner
    Lock,
};
inline constexpr size_t kFileCallKinds = static_cast<size_t>(FileCall::Lock) + 1;
// The kind's name, for a test's trace.
const char* fileCallName(FileCall call);

class FaultFileSystem final : public FileSystem {
public:
    explicit FaultFileSystem(FileSystem& real = systemFileSystem());
    ~FaultFileSystem() override;
    FaultFileSystem(const FaultFileSystem&) = delete;
    FaultFileSystem& operator=(const FaultFileSystem&) = delete;

    // Calls of that kind number first to first + count - 1, counted from now (1 is the next),
    // fail with error and change nothing. The first refusal asked for that matches a call wins.
    void failCalls(FileCall call, int error, int first = 1, int count = 1);
    // Every call of that kind from now fails with error, as on a file system that cannot do it.
    void failEveryCall(FileCall call, int error);
    // The machine stops at the nth call of any kind from now: that call and every later one fail
    // with EIO and change nothing, as if the process had died there, until cutPowerAndRestart.
    void stopAtCall(int nth);
    // The nth write from now puts only its first kept bytes on the disk, and the machine stops.
    void tearWriteAt(int nth, size_t kept);
    bool stopped() const;

    // The power fails now (the machine stopped or not) and comes back: every file holds only
    // what was synced and every folder only the names its sync made durable. Then every call
    // works again, and the faults asked for are forgotten.
    void cutPowerAndRestart();

    // The calls made so far, of one kind or of all, refused ones included.
    int calls(FileCall call) const;
    int calls() const;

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

private:
    class File;
    // What one file is, apart from its names.
    struct Contents {
        std::string written;  // what a reader sees now
        std::string synced;   // what a power cut leaves
        unsigned mode = 0;
    };
    using ContentsRef = std::shared_ptr<Contents>;
    enum class Entry { Go, Refuse, Tear };
    struct Refusal {
        FileCall call;
        long long first;
        long long last;
        int error;
    };

    // Counts the call and says whether it goes ahead; a refusal sets errno. The mutex is held.
    Entry enter(FileCall call);
    // The key of a path whose names are followed, taking in its present state as durable the
    // first time; nothing for a folder or another kind of file. The mutex is held.
    std::optional<std::string> follow(const std::string& path);

    FileSystem& m_real;
    mutable std::mutex m_mutex;
    std::array<int, kFileCallKinds> m_calls{};
    int m_allCalls = 0;
    std::vector<Refusal> m_refusals;
    int m_stopAtCall = 0;   // of m_allCalls; 0: none
    int m_tearAtWrite = 0;  // of the writes; 0: none
    size_t m_tearKept = 0;
    bool m_stopped = false;
    int m_boot = 0;  // a file opened before a restart is gone after it
    // By path: the file each name is, now and after a power cut (nullptr: no file).
    std::map<std::string, ContentsRef> m_current;
    std::map<std::string, ContentsRef> m_durable;
};

}  // namespace urna::test
