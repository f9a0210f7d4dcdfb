// The names in a folder by their case-folded form, so that finding a name's case variants does not
// read a folder of 100,000 voter markers on every check-in. The kernel's change notifications keep
// the index current: no timestamp is trusted, and the program's own new markers need no special
// care. The folder can be read on a worker thread ahead of the first question, so that neither
// start-up nor the first check-in waits for a read of a large folder.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"

namespace urna {

// The names in folder (of any kind: the caller checks what they are) that equal fileName but for
// letter case as foldCaseUtf8 ignores it, fileName itself included when it is there. Empty when
// the folder cannot be read. While the folder is being read on the worker thread, this waits for
// that read instead of reading the folder itself.
std::vector<std::string> caseVariantsInFolder(const std::string& folder, std::string_view fileName,
                                              FileSystem& fileSystem = systemFileSystem());

// Called on the worker thread for every name of the folder as it is read.
using FolderNameVisitor = std::function<void(std::string_view name)>;

// Starts reading folder into the index on a worker thread, unless the index already holds it or
// is being read. visit sees every name read. Returns at once; fileSystem must outlive the read.
void indexFolderInBackground(const std::string& folder, FolderNameVisitor visit = {},
                             FileSystem& fileSystem = systemFileSystem());

// True while a read started by indexFolderInBackground has not been taken into the index yet.
bool folderIndexBeingBuilt();

// What the index holds: its names and the bytes it takes for them.
struct FolderIndexSize {
    size_t names = 0;
    size_t bytes = 0;
};
FolderIndexSize folderIndexSize();

}  // namespace urna
