// Replacing a file's whole content so that a crash at any moment leaves the old or the new bytes.
#pragma once

#include <string>
#include <string_view>

namespace urna {

// Writes bytes to a temporary file beside path (".<name>.tmp-XXXXXX"), syncs it, renames it over
// path and syncs the folder. An existing file's permission bits are kept; a new file gets mode
// (less the umask). Refuses (returns false, with errno set) when the file or its folder has no
// write permission bit at all, even for a process whose privileges would let it write. No
// temporary file is left: the own one goes on every failure, and temporaries of this path left by
// a process killed mid-commit are removed before the new one is made.
bool replaceFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0644);

// Removes the temporaries of path that commits killed before their rename left beside it; the
// file itself and every other name stay. Start-up calls it for files that may not be written again.
void removeStaleTemporaries(const std::string& path);

}  // namespace urna
