#include "folder_store/folder_case_index.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "base/case_fold.h"
#include "base/growing_array.h"

namespace urna {
namespace {

constexpr uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// The folder itself went away or the kernel lost events: the index no longer tells the truth.
constexpr uint32_t kLostEvents =
    IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED | IN_Q_OVERFLOW;

uint64_t hashOf(std::string_view folded) {
    return std::hash<std::string_view>{}(folded);
}

// The names of one folder in one block of bytes, found by the 64-bit hash of their folded form:
// about 16 bytes per name besides the name itself. A hash only points at candidates; the folded
// names are compared before a name is given out.
class CompactNames {
public:
    void add(std::string_view name) {
        const uint64_t hash = hashOf(fold(name));
        bool present = false;
        forEachWithHash(hash, [&](Entry& entry) { present = present || nameAt(entry) == name; });
        if (present)
            return;
        append(hash, name);
        if (m_entries.size() - m_sorted > kUnsortedLimit)
            finish();
    }

    // Appends a name known not to be held yet; finish() makes the names found quickly again.
    void addNew(std::string_view name) { append(hashOf(fold(name)), name); }

    void remove(std::string_view name) {
        bool removed = false;
        forEachWithHash(hashOf(fold(name)), [&](Entry& entry) {
            if (!removed && nameAt(entry) == name) {
                entry.at = kRemoved;
                removed = true;
            }
        });
        if (removed && ++m_removed > 1024 && m_removed > m_entries.size() / 2)
            compact();
    }

    void variants(std::string_view fileName, std::vector<std::string>& out) {
        const std::string wanted = fold(fileName);
        forEachWithHash(hashOf(wanted), [&](Entry& entry) {
            const std::string_view name = nameAt(entry);
            if (fold(name) == wanted)
                out.emplace_back(name);
        });
    }

    // Sorts what was added since the last call into the rest.
    void finish() {
        const auto byHash = [](const Entry& a, const Entry& b) { return a.hash < b.hash; };
        std::sort(m_entries.begin() + m_sorted, m_entries.end(), byHash);
        std::inplace_merge(m_entries.begin(), m_entries.begin() + m_sorted, m_entries.end(),
                           byHash);
        m_sorted = m_entries.size();
    }

    void shrink() {
        m_block.shrink_to_fit();
        m_entries.shrink_to_fit();
    }

    size_t names() const { return m_entries.size() - m_removed; }
    size_t bytes() const { return m_block.capacity() + m_entries.capacity() * sizeof(Entry); }

private:
    struct Entry {
        uint64_t hash;
        uint64_t at;  // the name's offset in the block, shifted, and its length in the low byte
    };
    static constexpr uint64_t kRemoved = UINT64_MAX;
    // Names added since the last sort are searched one by one; past this many they are sorted in.
    static constexpr size_t kUnsortedLimit = 4096;

    const std::string& fold(std::string_view name) {
        foldCaseUtf8(name, m_folded);
        return m_folded;
    }

    std::string_view nameAt(const Entry& entry) const {
        if (entry.at == kRemoved)
            return {};
        return std::string_view(m_block.data() + (entry.at >> 8), entry.at & 0xFF);
    }

    void append(uint64_t hash, std::string_view name) {
        // A file name has at most 255 bytes (NAME_MAX); a longer one cannot be on disk.
        if (name.size() > 0xFF)
            return;
        m_entries.push_back({hash, (static_cast<uint64_t>(m_block.size()) << 8) | name.size()});
        m_block.append(name.data(), name.size());
    }

    template <class Visit>
    void forEachWithHash(uint64_t hash, Visit&& visit) {
        Entry* const sortedEnd = m_entries.begin() + m_sorted;
        auto it = std::lower_bound(m_entries.begin(), sortedEnd, hash,
                                   [](const Entry& e, uint64_t h) { return e.hash < h; });
        for (; it != sortedEnd && it->hash == hash; ++it) {
            if (it->at != kRemoved)
                visit(*it);
        }
        for (Entry* tail = sortedEnd; tail != m_entries.end(); ++tail) {
            if (tail->hash == hash && tail->at != kRemoved)
                visit(*tail);
        }
    }

    void compact() {
        CompactNames kept;
        for (const Entry& entry : m_entries) {
            if (entry.at != kRemoved)
                kept.append(entry.hash, nameAt(entry));
        }
        kept.finish();
        kept.shrink();
        *this = std::move(kept);
    }

    GrowingArray<char> m_block;
    GrowingArray<Entry> m_entries;  // sorted by hash up to m_sorted, in order of adding after it
    size_t m_sorted = 0;
    size_t m_removed = 0;
    std::string m_folded;  // scratch for folding
};

// One read of a folder, with the notifications of every change since just before it.
struct FolderRead {
    bool read = false;
    int notify = -1;
    dev_t device = 0;
    ino_t inode = 0;
    CompactNames names;
};

void closeNotify(int& notify) {
    if (notify >= 0)
        ::close(notify);
    notify = -1;
}

// Watches the folder first and reads it second, so that no change falls between the two. Without
// notifications (the kernel may refuse them) notify stays -1. A set stop ends the read unfinished.
// The folder's status is taken before its names: a folder put in its place after that has another
// inode, which the next question sees.
FolderRead readFolder(FileSystem& fileSystem, const std::string& folder,
                      const FolderNameVisitor& visit, const std::atomic<bool>* stop) {
    FolderRead out;
    out.notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (out.notify >= 0 && ::inotify_add_watch(out.notify, folder.c_str(),
                                               kNameEvents | kLostEvents | IN_ONLYDIR) < 0) {
        closeNotify(out.notify);
    }
    const std::optional<FileStatus> status = fileSystem.status(folder);
    bool stopped = false;
    const bool listed =
        status && status->isFolder() && fileSystem.listFolder(folder, [&](std::string_view name) {
            if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
                stopped = true;
                return false;
            }
            if (visit)
                visit(name);
            out.names.addNew(name);
            return true;
        });
    if (!listed || stopped) {
        closeNotify(out.notify);
        return out;
    }
    out.names.finish();
    out.names.shrink();
    out.read = true;
    out.device = status->device;
    out.inode = status->inode;
    return out;
}

class FolderCaseIndex {
public:
    ~FolderCaseIndex() {
        m_stop = true;
        if (m_worker.joinable())
            m_worker.join();
        forget();
    }

    std::vector<std::string> variants(const std::string& folder, std::string_view fileName,
                                      FileSystem& fileSystem) {
        std::unique_lock lock(m_mutex);
        m_built.wait(lock, [this] { return !m_building; });
        std::vector<std::string> names;
        if (bringUpToDate(fileSystem, folder))
            m_names.variants(fileName, names);
        if (!m_current)
            forget();  // the next call has to read the folder again
        return names;
    }

    void buildInBackground(const std::string& folder, FolderNameVisitor visit,
                           FileSystem& fileSystem) {
        const std::lock_guard lock(m_mutex);
        if (m_building || upToDate(fileSystem, folder))
            return;
        if (m_worker.joinable())
            m_worker.join();  // done already: it clears m_building last
        m_building = true;
        m_worker = std::thread([this, &fileSystem, folder, visit = std::move(visit)] {
            FolderRead read = readFolder(fileSystem, folder, visit, &m_stop);
            const std::lock_guard lock(m_mutex);
            if (read.read && !m_stop)
                take(folder, std::move(read));
            else
                closeNotify(read.notify);
            m_building = false;
            m_built.notify_all();
        });
    }

    bool building() {
        const std::lock_guard lock(m_mutex);
        return m_building;
    }

    FolderIndexSize size() {
        const std::lock_guard lock(m_mutex);
        return {m_names.names(), m_names.bytes()};
    }

private:
    // True when the names held are the folder's and every change to them is applied.
    bool upToDate(FileSystem& fileSystem, const std::string& folder) {
        if (!m_current || folder != m_folder)
            return false;
        // A folder moved away with its parent sends no event; its inode tells.
        const std::optional<FileStatus> status = fileSystem.status(folder);
        if (!status || status->device != m_device || status->inode != m_inode)
            return false;
        if (!applyEvents())
            m_current = false;
        return m_current;
    }

    // True when the names held are the folder's, for this call at least.
    bool bringUpToDate(FileSystem& fileSystem, const std::string& folder) {
        if (upToDate(fileSystem, folder))
            return true;
        FolderRead read = readFolder(fileSystem, folder, {}, nullptr);
        if (!read.read)
            return false;
        take(folder, std::move(read));
        return true;
    }

    // Takes a read as the index's names and catches up with the changes since it began. Without
    // notifications the names serve the current call only.
    void take(const std::string& folder, FolderRead read) {
        forget();
        m_notify = read.notify;
        m_names = std::move(read.names);
        m_folder = folder;
        m_device = read.device;
        m_inode = read.inode;
        m_current = m_notify >= 0 && applyEvents();
    }

    // Applies the changes reported since the last call; false when some were lost.
    bool applyEvents() {
        alignas(inotify_event) char buffer[64 * 1024];
        bool applied = true;
        for (;;) {
            const ssize_t length = ::read(m_notify, buffer, sizeof buffer);
            if (length < 0 && errno == EINTR)
                continue;
            if (length < 0) {
                applied = applied && errno == EAGAIN;
                break;
            }
            if (length == 0) {
                applied = false;
                break;
            }
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & kLostEvents)
                    return false;
                const std::string_view name(event->name, ::strnlen(event->name, event->len));
                if (event->mask & (IN_CREATE | IN_MOVED_TO))
                    m_names.add(name);
                if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                    m_names.remove(name);
            }
        }
        return applied;
    }

    void forget() {
        closeNotify(m_notify);
        m_current = false;
        m_folder.clear();
        m_names = CompactNames();
    }

    std::mutex m_mutex;  // guards everything below but m_stop and m_worker's thread itself
    std::condition_variable m_built;
    int m_notify = -1;
    bool m_current = false;  // watched, and every reported change applied
    std::string m_folder;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    CompactNames m_names;
    bool m_building = false;  // the worker's read is not taken in yet
    std::atomic<bool> m_stop = false;
    std::thread m_worker;
};

FolderCaseIndex& theIndex() {
    static FolderCaseIndex index;
    return index;
}

}  // namespace

std::vector<std::string> caseVariantsInFolder(const std::string& folder, std::string_view fileName,
                                              FileSystem& fileSystem) {
    return theIndex().variants(folder, fileName, fileSystem);
}

void indexFolderInBackground(const std::string& folder, FolderNameVisitor visit,
                             FileSystem& fileSystem) {
    theIndex().buildInBackground(folder, std::move(visit), fileSystem);
}

bool folderIndexBeingBuilt() {
    return theIndex().building();
}

FolderIndexSize folderIndexSize() {
    return theIndex().size();
}

}  // namespace urna
