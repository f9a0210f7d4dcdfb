// Replacing a file's whole content so that a crash at any moment leaves the old or the new bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"

namespace urna {

// A new file's permission bits, less the umask: the umask decides, as for any program's files
// (022 leaves 0644; the kiosk session's 007 gives 0660, for the folder's group to write too).
inline constexpr unsigned kNewFileMode = 0666;

// Writes bytes to a temporary file beside path (".<name>.tmp-XXXXXX"), syncs it, renames it over
// path and syncs the folder. An existing file's permission bits are kept; a new file gets mode
// (less the umask). Refuses (returns false, with errno set) when the file or its folder has no
// write permission bit at all, even for a process whose privileges would let it write. The own
// temporary goes on every failure. Once the rename has replaced the file the commit counts as done,
// even when the folder's sync then fails. A commit never lists the folder: the temporaries that
// killed commits left are removed at start-up (removeStaleTemporaries), under the kiosk's lock.
bool replaceFileAtomically(const std::string& path, std::string_view bytes,
                           unsigned mode = kNewFileMode,
                           FileSystem& fileSystem = systemFileSystem());

// The same replace in two steps, so that several files can be prepared before any is replaced:
// construction writes and syncs the temporary (with every check of replaceFileAtomically), commit()
// renames it over the file. Destroyed without a commit, it removes its temporary.
class PreparedReplace {
public:
    PreparedReplace(std::string path, std::string_view bytes, unsigned mode = kNewFileMode,
                    FileSystem& fileSystem = systemFileSystem());
    ~PreparedReplace();
    PreparedReplace(const PreparedReplace&) = delete;
    PreparedReplace& operator=(const PreparedReplace&) = delete;

    const std::string& path() const { return m_path; }
    bool ready() const { return m_error == 0; }
    int error() const { return m_error; }  // errno of the refusal
    // Returns false with errno set when the rename is refused; the file is then unchanged.
    bool commit();

private:
    bool prepare(std::string_view bytes, unsigned mode);

    FileSystem& m_fileSystem;
    std::string m_path;
    std::string m_folder;
    std::string m_temporary;  // empty once renamed or removed
    int m_error = 0;
};

// Removes the temporaries of path that commits killed before their rename left beside it; the
// file itself and every other name stay. Only for a folder that no other process commits into.
void removeStaleTemporaries(const std::string& path, FileSystem& fileSystem = systemFileSystem());
// The paths of those temporaries, for reporting them without removing anything.
std::vector<std::string> staleTemporaries(const std::string& path,
                                          FileSystem& fileSystem = systemFileSystem());

}  // namespace urna
