#include "election/folder_case_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "election/case_fold.h"

namespace urna {
namespace {

constexpr uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// The folder itself went away or the kernel lost events: the index no longer tells the truth.
constexpr uint32_t kLostEvents =
    IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED | IN_Q_OVERFLOW;

std::string folded(std::string_view name) {
    std::string out;
    foldCaseUtf8(name, out);
    return out;
}

class FolderCaseIndex {
public:
    ~FolderCaseIndex() { forget(); }

    std::vector<std::string> variants(const std::string& folder, std::string_view fileName) {
        std::vector<std::string> names;
        if (bringUpToDate(folder)) {
            const auto [first, last] = m_names.equal_range(folded(fileName));
            for (auto it = first; it != last; ++it)
                names.push_back(it->second);
        }
        if (!m_current)
            forget();  // the next call has to read the folder again
        return names;
    }

private:
    // True when the names held are the folder's, for this call at least.
    bool bringUpToDate(const std::string& folder) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        // A folder moved away with its parent sends no event; its inode tells.
        const bool sameFolder = folder == m_folder && st.st_dev == m_device && st.st_ino == m_inode;
        if (m_current && sameFolder && applyEvents())
            return true;
        return rebuild(folder);
    }

    // Watches the folder first and reads it second, so that no change falls between the two.
    // Without notifications (the kernel may refuse them) the names read serve this call only.
    bool rebuild(const std::string& folder) {
        forget();
        m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_notify >= 0 && ::inotify_add_watch(m_notify, folder.c_str(),
                                                 kNameEvents | kLostEvents | IN_ONLYDIR) < 0) {
            ::close(m_notify);
            m_notify = -1;
        }
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st {};
        DIR* dir = ::fstat(fd, &st) == 0 ? ::fdopendir(fd) : nullptr;
        if (dir == nullptr) {
            ::close(fd);
            return false;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name(entry->d_name);
            if (name != "." && name != "..")
                add(name);
        }
        ::closedir(dir);
        m_folder = folder;
        m_device = st.st_dev;
        m_inode = st.st_ino;
        m_current = m_notify >= 0 && applyEvents();
        return true;
    }

    // Applies the changes reported since the last call; false when some were lost.
    bool applyEvents() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = ::read(m_notify, buffer, sizeof buffer);
            if (length < 0 && errno == EINTR)
                continue;
            if (length < 0)
                return errno == EAGAIN;
            if (length == 0)
                return false;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & kLostEvents)
                    return false;
                const std::string_view name(event->name, ::strnlen(event->name, event->len));
                if (event->mask & (IN_CREATE | IN_MOVED_TO))
                    add(name);
                if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                    remove(name);
            }
        }
    }

    void add(std::string_view name) {
        std::string key = folded(name);
        const auto [first, last] = m_names.equal_range(key);
        for (auto it = first; it != last; ++it) {
            if (it->second == name)
                return;
        }
        m_names.emplace(std::move(key), std::string(name));
    }

    void remove(std::string_view name) {
        const auto [first, last] = m_names.equal_range(folded(name));
        for (auto it = first; it != last; ++it) {
            if (it->second == name) {
                m_names.erase(it);
                return;
            }
        }
    }

    void forget() {
        if (m_notify >= 0)
            ::close(m_notify);
        m_notify = -1;
        m_current = false;
        m_folder.clear();
        m_names.clear();
    }

    int m_notify = -1;
    bool m_current = false;  // watched, and every reported change applied
    std::string m_folder;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::unordered_multimap<std::string, std::string> m_names;  // folded name -> name on disk
};

}  // namespace

std::vector<std::string> caseVariantsInFolder(const std::string& folder,
                                              std::string_view fileName) {
    static std::mutex mutex;
    static FolderCaseIndex index;
    const std::lock_guard lock(mutex);
    return index.variants(folder, fileName);
}

}  // namespace urna
