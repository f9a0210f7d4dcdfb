// Replacing a file's whole content so that a crash at any moment leaves the old or the new bytes.
#pragma once

#include <string>
#include <string_view>

namespace urna {

// Writes bytes to a temporary file beside path, syncs it, renames it over path and syncs the
// folder. An existing file's permission bits are kept; a new file gets mode (less the umask).
// Refuses (returns false, with errno set) when the file or its folder has no write permission bit
// at all, even for a process whose privileges would let it write. No temporary file is left.
bool replaceFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0644);

}  // namespace urna
