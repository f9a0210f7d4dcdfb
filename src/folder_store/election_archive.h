// Moving the last election aside for a new one. Nothing is deleted: the tally files, the candidate
// files (copied instead when they are kept) and everything in the voters folder go by renames into
// archive/<stamp>/ in the kiosk folder, which then holds the old election as a kiosk folder of its
// own.
//
// A process killed at any moment leaves every file either in place or in the archive: the archive
// folder first receives a journal naming what is to move, each rename is followed by syncs of both
// folders, and the journal is marked done last. A move whose journal is not done is finished by the
// next one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"

namespace urna {

struct ArchiveMove {
    std::string folder;                // the archive folder, ending in "/"
    std::vector<std::string> files;    // the page files the archive holds, by name
    size_t voterEntries = 0;           // what the archive's voters folder holds
    bool finishedEarlierMove = false;  // a move cut short was finished instead of a new one made
};

// The archive folder of a move that was cut short, or nothing.
std::optional<std::string> unfinishedArchiveMove(std::string_view exePath,
                                                 FileSystem& fileSystem = systemFileSystem());

// Moves the election of exePath's kiosk folder into archive/<stamp>/ (a free variant of that name)
// and leaves an empty voters folder; with keepLists the candidate files stay and the archive
// receives copies. If an earlier move
// was cut short, that one is finished instead, as its journal says. The caller holds the kiosk
// lock. Raises urna::Error, naming the path, when a folder cannot be made or a rename fails; what
// has moved by then stays in the archive and the journal stays unfinished.
ArchiveMove moveElectionToArchive(std::string_view exePath, bool keepLists, std::string_view stamp,
                                  FileSystem& fileSystem = systemFileSystem());

}  // namespace urna
