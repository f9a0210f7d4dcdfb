// The polls' state of the election in the kiosk folder, in a small settings file of its own beside
// the executable ("...polls.ini": section [Polls], keys State, "open" or "closed", and ChangedAt,
// the Unix time of the last change). A folder without the file has open polls.
//
// urna-operator writes it while the kiosk runs and holds the folder's lock: the file is replaced
// whole and atomically, so the kiosk, which reads it anew at every check-in and results press,
// sees the old state or the new one, never a part.
#pragma once

#include <string>
#include <string_view>

#include "base/file_system.h"
#include "election/polls.h"

namespace urna {

std::string pollsFilePath(std::string_view exePath);  // "...polls.ini"

// A file that is there but cannot be read raises "Cannot open file "%s". %s"; a State that is
// neither "open" nor "closed" raises too, naming the file: the kiosk cannot tell whether to take
// check-ins.
PollsState readPollsFile(std::string_view exePath, FileSystem& fileSystem = systemFileSystem());
// Stores the state with the time given, replacing the file atomically ("Unable to write to %s").
void writePollsFile(std::string_view exePath, const PollsState& state,
                    FileSystem& fileSystem = systemFileSystem());

}  // namespace urna
