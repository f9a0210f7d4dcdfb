// Where the program's files lie: beside the executable, named after it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "election/catalogue.h"

namespace urna {

// The full path of the running executable (start-up reads it once and passes it on).
std::string executablePath();

// Replaces the extension (from the last "." after the last "/") with ext, which is appended as is.
std::string ChangeFileExt(std::string_view path, std::string_view ext);
// The folder part of path up to and including its last "/"; empty when there is none.
std::string ExtractFilePath(std::string_view path);
// The file name part of path after its last "/".
std::string ExtractFileName(std::string_view path);

std::string candidateFilePath(std::string_view exePath, ElectionPage page);  // "...kandidat1.ini"
std::string tallyFilePath(std::string_view exePath, ElectionPage page);      // "...count1.ini"
std::string operatorSettingsPath(std::string_view exePath);                  // "...operator.ini"
std::string votersFolder(std::string_view exePath);
std::string voterRollPath(
    std::string_view exePath);  // "...roll.csv"                          // ".../voters/"
// The voters folder's own name, in a kiosk folder or an archived election.
inline constexpr std::string_view kVotersFolderName = "voters";

}  // namespace urna
