// One marker file per voter who has checked in, in the voters folder beside the executable.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"

namespace urna {

// The marker content: "voted" and CR LF.
inline constexpr std::string_view kMarkerContent = "voted\r\n";

// Names are UTF-8, as typed. A marker's file name is the name itself, so the markers of names that
// windows-1251 can hold are named as they were when names were kept in that code page.

// The path shown for a name: voters folder, the name, ".txt". Also formed for names that have no
// marker path, so that the error can name what was refused.
std::string markerDisplayPath(std::string_view exePath, std::string_view utf8Name);
// The marker path, or nothing for a name holding "/", "\", ":" or NUL (it would leave the folder).
std::optional<std::string> markerPath(std::string_view exePath, std::string_view utf8Name);

// True when a regular file (not a folder) is the marker of this name. Names that differ only in
// letter case (as foldCaseUtf8 folds it) are one voter; "*" and "?" are plain letters.
bool voterMarkerExists(std::string_view exePath, std::string_view utf8Name,
                       FileSystem& fileSystem = systemFileSystem());

// Creates the marker with exactly its 7 bytes, exclusively, and syncs file and folder. The bytes go
// to a file without a name in the voters folder, which is linked to the marker's name once synced,
// so a process killed at any moment leaves no marker or the whole marker, and no other file. On a
// file system without unnamed files a named temporary (".marker-XXXXXX.tmp", which no marker
// lookup takes for a marker) takes its place; on one without hard links the marker is written in
// place, and a crash can leave it short (it still counts as a check-in). Any refusal raises "Cannot
// create file "%s". %s" with the marker path and the cause; nothing is left behind.
void writeVoterMarker(std::string_view exePath, std::string_view utf8Name,
                      FileSystem& fileSystem = systemFileSystem());

// Reads the voters folder for the case-variant lookups on a worker thread, and removes the named
// temporaries that marker writes killed before their end left there (markers, however they are
// named, stay). Start-up calls it once it is up, under the kiosk's lock, so that no other process
// is writing markers; a lookup that needs the folder's names before the read is done waits for it.
// fileSystem must outlive the read (folderIndexBeingBuilt).
void prepareVoterLookups(std::string_view exePath, FileSystem& fileSystem = systemFileSystem());

// The same removal at once, reading the voters folder here (where no kiosk runs).
void removeStaleMarkerTemporaries(std::string_view exePath,
                                  FileSystem& fileSystem = systemFileSystem());
// The paths of those temporaries, for reporting them without removing anything.
std::vector<std::string> staleMarkerTemporaries(std::string_view exePath,
                                                FileSystem& fileSystem = systemFileSystem());

}  // namespace urna
