/*
 * Tells from a folder's set-group-ID bit whether it is shared, and picks the settings file's mode
 * accordingly.
 */
#include "folder_store/shared_folder.h"

#include <sys/stat.h>

#include <optional>

namespace urna {

bool folderSharedWithGroup(const std::string& folder, FileSystem& fileSystem) {
    const std::optional<FileStatus> status = fileSystem.status(folder.empty() ? "." : folder);
    // A failed status counts as not shared, giving 0600.
    return status && status->isFolder() && (status->mode & S_ISGID) != 0;
}

unsigned settingsFileMode(const std::string& folder, FileSystem& fileSystem) {
    return folderSharedWithGroup(folder, fileSystem) ? 0640 : 0600;
}

}  // namespace urna
