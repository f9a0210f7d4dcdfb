// A kiosk folder shared with its group: the folder's set-group-ID bit gives every file and folder
// made in it the folder's group. The kiosk's user and the operators' accounts are members of that
// group, and each works on the files the others made through the group's rights; the umask of each
// (the kiosk session's, urna-operator's in such a folder) leaves those rights in.
#pragma once

#include <string>

#include "base/file_system.h"

namespace urna {

// folder ends in "/" or is empty for the current folder.
bool folderSharedWithGroup(const std::string& folder, FileSystem& fileSystem = systemFileSystem());

// The permission bits of the operator's sign-in file in folder: the owner's only (0600); in a
// shared folder also the group's to read (0640), since the kiosk's user reads the sign-in that an
// operator's account has set. Only the file's owner changes it.
unsigned settingsFileMode(const std::string& folder, FileSystem& fileSystem = systemFileSystem());

}  // namespace urna
