// One marker file per voter who has checked in, in the voters folder beside the executable.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace urna {

// The marker content: "voted" and CR LF.
inline constexpr std::string_view kMarkerContent = "voted\r\n";

// The path shown for a name: voters folder, the name in UTF-8, ".txt". Also formed for names that
// have no marker path, so that the error can name what was refused.
std::string markerDisplayPath(std::string_view exePath, std::string_view cp1251Name);
// The marker path, or nothing for a name holding "/", "\", ":" or NUL (it would leave the folder).
std::optional<std::string> markerPath(std::string_view exePath, std::string_view cp1251Name);

// True when a regular file (not a folder) is the marker of this name. Names that differ only in
// letter case (Latin and Cyrillic, Ё and ё included) are one voter; "*" and "?" are plain letters.
bool voterMarkerExists(std::string_view exePath, std::string_view cp1251Name);

// Creates the marker with exactly its 7 bytes, exclusively, and syncs file and folder. The bytes go
// to a temporary in the voters folder first (".marker-XXXXXX.tmp", which no marker lookup takes
// for a marker), linked to the marker's name once synced, so a process killed at any moment leaves
// no marker or the whole marker (on a file system without hard links the marker is written in
// place, and a crash can leave it short; it still counts as a check-in). Any refusal raises "Cannot
// create file "%s". %s" with the marker path and the cause; nothing is left behind.
void writeVoterMarker(std::string_view exePath, std::string_view cp1251Name);

// Removes the temporaries that marker writes killed before their end left in the voters folder.
// Markers, however they are named, stay.
void removeStaleMarkerTemporaries(std::string_view exePath);
// The paths of those temporaries, for reporting them without removing anything.
std::vector<std::string> staleMarkerTemporaries(std::string_view exePath);

}  // namespace urna
