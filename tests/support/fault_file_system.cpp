/*
 * Passes file calls on to a real file system and keeps two maps from name to contents: as they are
 * now, and as a power cut would leave them. A call that changes a file or a name is first counted
 * and perhaps refused by enter; where names change, follow then notes their earlier state before
 * the real call runs. An open file shares its Contents with the names given to it, so its writes
 * and syncs count for them all. syncFolder copies present names to the durable map, and
 * cutPowerAndRestart rebuilds the real folder from that map.
 */
#include "support/fault_file_system.h"

#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>

namespace urna::test {
namespace {

// One spelling per path, so that "dir/voters/" and "dir/voters" are one folder.
std::string pathKey(const std::string& path) {
    // Works on the text alone: "dir/../a" becomes "a", symbolic links are not resolved, and an
    // absolute and a relative spelling remain two keys.
    std::string key = std::filesystem::path(path).lexically_normal().string();
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key.empty() ? "." : key;
}

// A bare name such as "a" lies in ".", the same key pathKey gives for the current folder, so
// syncFolder can compare the two.
std::string folderOf(const std::string& key) {
    const std::string parent = std::filesystem::path(key).parent_path().string();
    return parent.empty() ? "." : parent;
}

size_t kindIndex(FileCall call) {
    return static_cast<size_t>(call);
}

constexpr unsigned kPermissionBits = 07777;

}  // namespace

const char* fileCallName(FileCall call) {
    // In the order of FileCall, which indexes it. A kind added to the enum without a name here
    // would still compile and give a null pointer.
    static constexpr const char* kNames[kFileCallKinds] = {
        "read",   "status",      "list",          "create",   "create unnamed",
        "write",  "sync file",   "sync folder",   "rename",   "link",
        "remove", "make folder", "remove folder", "set mode", "lock"};
    return kNames[kindIndex(call)];
}

class FaultFileSystem::File final : public WritableFile {
public:
    File(FaultFileSystem& fileSystem, std::unique_ptr<WritableFile> real, ContentsRef contents)
        : m_fileSystem(fileSystem),
          m_real(std::move(real)),
          m_contents(std::move(contents)),
          m_boot(fileSystem.m_boot) {}

    bool write(std::string_view bytes) override {
        const std::lock_guard lock(m_fileSystem.m_mutex);
        const Entry entry = enter(FileCall::Write);
        if (entry == Entry::Refuse)
            return false;
        if (entry == Entry::Tear) {
            // substr stops at the end of the bytes: with 10 to keep, a write of 4 goes out whole,
            // yet the call still fails and the machine is stopped.
            const std::string_view kept = bytes.substr(0, m_fileSystem.m_tearKept);
            if (m_real->write(kept))
                m_contents->written += kept;
            errno = EIO;
            return false;
        }
        if (!m_real->write(bytes))
            return false;
        m_contents->written += bytes;
        return true;
    }

    bool sync() override {
        const std::lock_guard lock(m_fileSystem.m_mutex);
        if (enter(FileCall::SyncFile) != Entry::Go || !m_real->sync())
            return false;
        // Takes in everything written so far, not just the last write. A refused or failed sync
        // leaves the earlier synced bytes as what a cut keeps.
        m_contents->synced = m_contents->written;
        return true;
    }

    bool setMode(unsigned mode) override {
        const std::lock_guard lock(m_fileSystem.m_mutex);
        if (enter(FileCall::SetMode) != Entry::Go || !m_real->setMode(mode))
            return false;
        m_contents->mode = mode & kPermissionBits;
        return true;
    }

    bool setOwner(uid_t owner, gid_t group) override {
        const std::lock_guard lock(m_fileSystem.m_mutex);
        return enter(FileCall::SetMode) == Entry::Go && m_real->setOwner(owner, group);
    }

    bool linkAs(const std::string& path) override {
        const std::lock_guard lock(m_fileSystem.m_mutex);
        if (enter(FileCall::Link) != Entry::Go)
            return false;
        // Must come before the real link: afterwards follow would find the new name on the disk
        // and take it for durable.
        const std::optional<std::string> key = m_fileSystem.follow(path);
        if (!m_real->linkAs(path))
            return false;
        if (const std::optional<FileStatus> status = m_fileSystem.m_real.status(path))
            m_contents->mode = status->mode & kPermissionBits;  // the umask has had its say
        // Only the present map changes, so the new name is lost in a power cut until its folder is
        // synced.
        if (key)
            m_fileSystem.m_current[*key] = m_contents;
        return true;
    }

    bool close() override {
        const std::lock_guard lock(m_fileSystem.m_mutex);
        // Closing is not counted as a call. The real file is closed even when the machine has
        // stopped, so that the descriptor is released, but the caller sees a failure.
        if (m_fileSystem.m_stopped || m_boot != m_fileSystem.m_boot) {
            m_real->close();
            errno = EIO;
            return false;
        }
        return m_real->close();
    }

private:
    Entry enter(FileCall call) {
        // Refused before the counting, so calls on a file from before the restart do not move the
        // numbers that faults are set by.
        if (m_boot != m_fileSystem.m_boot) {
            errno = EBADF;  // the process that opened it did not survive the power cut
            return Entry::Refuse;
        }
        return m_fileSystem.enter(call);
    }

    FaultFileSystem& m_fileSystem;
    std::unique_ptr<WritableFile> m_real;
    ContentsRef m_contents;
    int m_boot;
};

FaultFileSystem::FaultFileSystem(FileSystem& real) : m_real(real) {}

FaultFileSystem::~FaultFileSystem() = default;

void FaultFileSystem::failCalls(FileCall call, int error, int first, int count) {
    const std::lock_guard lock(m_mutex);
    // Turned into absolute numbers: after 4 calls of the kind, first 1 and count 2 refuse calls 5
    // and 6. long long because failEveryCall passes the largest int as count, and the last number
    // can go beyond it.
    const long long from = static_cast<long long>(m_calls[kindIndex(call)]) + first;
    m_refusals.push_back({call, from, from + count - 1, error});
}

void FaultFileSystem::failEveryCall(FileCall call, int error) {
    failCalls(call, error, 1, std::numeric_limits<int>::max());
}

void FaultFileSystem::stopAtCall(int nth) {
    const std::lock_guard lock(m_mutex);
    // enter compares for equality after raising the count, so nth must be at least 1: after 7
    // calls, 1 gives 8, the next call, while 0 gives 7, which is never met again.
    m_stopAtCall = m_allCalls + nth;
}

void FaultFileSystem::tearWriteAt(int nth, size_t kept) {
    const std::lock_guard lock(m_mutex);
    m_tearAtWrite = m_calls[kindIndex(FileCall::Write)] + nth;
    m_tearKept = kept;
}

bool FaultFileSystem::stopped() const {
    const std::lock_guard lock(m_mutex);
    return m_stopped;
}

int FaultFileSystem::calls(FileCall call) const {
    const std::lock_guard lock(m_mutex);
    return m_calls[kindIndex(call)];
}

int FaultFileSystem::calls() const {
    const std::lock_guard lock(m_mutex);
    return m_allCalls;
}

void FaultFileSystem::cutPowerAndRestart() {
    const std::lock_guard lock(m_mutex);
    for (const auto& [key, now] : m_current) {
        const ContentsRef& durable = m_durable[key];
        // Nothing is lost when the name still means the same file and that file has no unsynced
        // bytes, or when it is absent in both maps. Skipping such names leaves the real file
        // untouched.
        if (durable == now && (now == nullptr || now->synced == now->written))
            continue;  // the power cut takes nothing from this name
        // The result is ignored because the name may already be gone, as after a remove whose
        // folder was not synced.
        m_real.remove(key);
        if (durable == nullptr)
            continue;
        // A new file, so that no other name of the file it was changes with it.
        const std::unique_ptr<WritableFile> file = m_real.createFile(key, 0600);
        // The bits are set on the open file rather than at creation, where the umask could take
        // some away.
        if (file == nullptr || !file->write(durable->synced) || !file->setMode(durable->mode) ||
            !file->sync() || !file->close()) {
            throw std::filesystem::filesystem_error(
                "cannot put back what a power cut leaves", key,
                std::error_code(errno, std::generic_category()));
        }
    }
    // With the maps empty, follow reads the disk afresh and takes what the cut left as the new
    // durable state. The call counts run on.
    m_current.clear();
    m_durable.clear();
    m_refusals.clear();
    m_stopAtCall = 0;
    m_tearAtWrite = 0;
    m_stopped = false;
    // Files opened earlier keep the old number, and enter refuses them from here on.
    ++m_boot;
}

FaultFileSystem::Entry FaultFileSystem::enter(FileCall call) {
    const int nth = ++m_calls[kindIndex(call)];
    ++m_allCalls;
    // Once set, the flag holds for later calls too, and it goes before a torn write, which in turn
    // goes before the refusals asked for.
    if (m_allCalls == m_stopAtCall)
        m_stopped = true;
    if (m_stopped) {
        errno = EIO;
        return Entry::Refuse;
    }
    // errno is left to File::write, which first has to put the kept bytes on the disk.
    if (call == FileCall::Write && nth == m_tearAtWrite) {
        m_stopped = true;
        return Entry::Tear;
    }
    for (const Refusal& refusal : m_refusals) {
        if (refusal.call == call && nth >= refusal.first && nth <= refusal.last) {
            errno = refusal.error;
            return Entry::Refuse;
        }
    }
    return Entry::Go;
}

std::optional<std::string> FaultFileSystem::follow(const std::string& path) {
    const std::string key = pathKey(path);
    if (m_current.contains(key))
        return key;
    // Looking at a path that does not exist may set errno, which would otherwise reach the caller
    // from a call that succeeded.
    const int saved = errno;
    ContentsRef contents;
    // A missing path leaves contents null, and the name is then recorded as absent in both maps.
    if (const std::optional<FileStatus> status = m_real.linkStatus(path)) {
        if (!status->isRegular()) {
            errno = saved;
            return std::nullopt;
        }
        contents = std::make_shared<Contents>();
        // Goes straight to the real file system, so this bookkeeping is neither counted nor
        // refused.
        m_real.readFile(path, contents->written);
        contents->synced = contents->written;
        contents->mode = status->mode & kPermissionBits;
    }
    // Both maps point to one Contents until a call changes the name, which is also why a change of
    // mode counts as durable at once.
    m_current[key] = contents;
    m_durable[key] = contents;
    errno = saved;
    return key;
}

// Reads are answered from the real disk, which holds the present state; the maps serve the power
// cut.
bool FaultFileSystem::readFile(const std::string& path, std::string& bytes) {
    const std::lock_guard lock(m_mutex);
    return enter(FileCall::Read) == Entry::Go && m_real.readFile(path, bytes);
}

std::optional<FileStatus> FaultFileSystem::status(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    if (enter(FileCall::Status) != Entry::Go)
        return std::nullopt;
    return m_real.status(path);
}

std::optional<FileStatus> FaultFileSystem::linkStatus(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    if (enter(FileCall::Status) != Entry::Go)
        return std::nullopt;
    return m_real.linkStatus(path);
}

bool FaultFileSystem::mayWrite(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    return enter(FileCall::Status) == Entry::Go && m_real.mayWrite(path);
}

bool FaultFileSystem::listFolder(const std::string& folder, const FolderVisitor& visit) {
    {
        const std::lock_guard lock(m_mutex);
        if (enter(FileCall::List) != Entry::Go)
            return false;
    }
    // Unlocked: the visitor may call this file system itself.
    return m_real.listFolder(folder, visit);
}

std::unique_ptr<WritableFile> FaultFileSystem::createFile(const std::string& path, unsigned mode) {
    const std::lock_guard lock(m_mutex);
    if (enter(FileCall::Create) != Entry::Go)
        return nullptr;
    // Before the file is made, so that a new name is durable as absent: a cut before syncFolder
    // then removes it, even if the file itself was synced.
    const std::optional<std::string> key = follow(path);
    std::unique_ptr<WritableFile> real = m_real.createFile(path, mode);
    if (real == nullptr)
        return nullptr;
    // Starts with nothing synced. Write "abc", sync the folder but not the file, and a cut leaves
    // the name with an empty file.
    auto contents = std::make_shared<Contents>();
    // Read back from the disk, since the umask may have reduced the mode asked for.
    if (const std::optional<FileStatus> status = m_real.status(path))
        contents->mode = status->mode & kPermissionBits;
    if (key)
        m_current[*key] = contents;
    return std::make_unique<File>(*this, std::move(real), std::move(contents));
}

std::unique_ptr<WritableFile> FaultFileSystem::createUnnamedFile(const std::string& folder,
                                                                 unsigned mode) {
    const std::lock_guard lock(m_mutex);
    if (enter(FileCall::CreateUnnamed) != Entry::Go)
        return nullptr;
    std::unique_ptr<WritableFile> real = m_real.createUnnamedFile(folder, mode);
    if (real == nullptr)
        return nullptr;
    // No name leads to it yet, so neither map knows it; linkAs enters it, and without that a cut
    // has nothing to put back.
    return std::make_unique<File>(*this, std::move(real), std::make_shared<Contents>());
}

bool FaultFileSystem::rename(const std::string& from, const std::string& to) {
    const std::lock_guard lock(m_mutex);
    if (enter(FileCall::Rename) != Entry::Go)
        return false;
    const std::optional<std::string> fromKey = follow(from);
    const std::optional<std::string> toKey = follow(to);
    if (!m_real.rename(from, to))
        return false;
    // A rename onto the same key must not mark the name as absent.
    if (fromKey && toKey && *fromKey != *toKey) {
        // The durable map still has the old state: a cut before syncFolder brings back the old
        // name with its synced bytes, and the target as it was before.
        m_current[*toKey] = m_current[*fromKey];
        m_current[*fromKey] = nullptr;
    }
    return true;
}

bool FaultFileSystem::link(const std::string& from, const std::string& to) {
    const std::lock_guard lock(m_mutex);
    if (enter(FileCall::Link) != Entry::Go)
        return false;
    const std::optional<std::string> fromKey = follow(from);
    const std::optional<std::string> toKey = follow(to);
    if (!m_real.link(from, to))
        return false;
    // Two names now share one Contents, so a later sync through the open file counts for both.
    if (fromKey && toKey)
        m_current[*toKey] = m_current[*fromKey];
    return true;
}

bool FaultFileSystem::remove(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    if (enter(FileCall::Remove) != Entry::Go)
        return false;
    const std::optional<std::string> key = follow(path);
    if (!m_real.remove(path))
        return false;
    // Marked absent instead of erased: cutPowerAndRestart walks this map, and without the entry it
    // would not put the durable file back.
    if (key)
        m_current[*key] = nullptr;
    return true;
}

bool FaultFileSystem::makeFolder(const std::string& path, unsigned mode) {
    const std::lock_guard lock(m_mutex);
    return enter(FileCall::MakeFolder) == Entry::Go && m_real.makeFolder(path, mode);
}

bool FaultFileSystem::removeFolder(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    return enter(FileCall::RemoveFolder) == Entry::Go && m_real.removeFolder(path);
}

bool FaultFileSystem::setMode(const std::string& path, unsigned mode) {
    const std::lock_guard lock(m_mutex);
    if (enter(FileCall::SetMode) != Entry::Go)
        return false;
    const std::optional<std::string> key = follow(path);
    if (!m_real.setMode(path, mode))
        return false;
    if (key && m_current[*key] != nullptr)
        m_current[*key]->mode = mode & kPermissionBits;
    return true;
}

bool FaultFileSystem::syncFolder(const std::string& folder) {
    const std::lock_guard lock(m_mutex);
    if (enter(FileCall::SyncFolder) != Entry::Go || !m_real.syncFolder(folder))
        return false;
    const std::string key = pathKey(folder);
    for (const auto& [path, contents] : m_current) {
        // Direct entries only: syncing "dir" covers "dir/a" but not "dir/sub/b". After a rename
        // from "a/x" to "b/x", syncing just "b" leaves both names after a cut, because "a/x" is
        // still durable.
        if (folderOf(path) == key)
            m_durable[path] = contents;
    }
    return true;
}

std::unique_ptr<FolderLock> FaultFileSystem::lockFolder(const std::string& folder) {
    const std::lock_guard lock(m_mutex);
    if (enter(FileCall::Lock) != Entry::Go)
        return nullptr;
    // The caller gets the real lock itself, so letting it go is not counted.
    return m_real.lockFolder(folder);
}

}  // namespace urna::test
