// The operator's sign-in settings: a login name and an argon2id hash of the password, in the
// settings file beside the executable (section [Operator], keys Login and Password).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/file_system.h"

namespace urna {

// True when login (windows-1251, compared exactly) and password (UTF-8) match the stored settings.
// A missing or unreadable settings file, or a malformed hash, matches nothing. The login is
// compared first; the password is checked only when the login matches.
bool operatorSignInMatches(std::string_view exePath, std::string_view login,
                           std::string_view password, FileSystem& fileSystem = systemFileSystem());

// True when the settings file holds a sign-in (a login or a password hash). A settings file that is
// there but cannot be read raises "Cannot open file "%s". %s".
bool operatorSignInStored(std::string_view exePath, FileSystem& fileSystem = systemFileSystem());

// Stores the login and a fresh hash of the password atomically, readable by the owner only.
// Raises urna::Error with a clear message on failure.
void storeOperatorSettings(const std::string& settingsPath, std::string_view login,
                           std::string_view password, FileSystem& fileSystem = systemFileSystem());

// The shared election's server, a libpq connection string, in the same settings file (section
// [Server], key ConnInfo). Nothing: no server is set, the kiosk folder holds the election. A
// settings file that is there but cannot be read raises "Cannot open file "%s". %s".
std::optional<std::string> readServerConninfo(std::string_view exePath,
                                              FileSystem& fileSystem = systemFileSystem());
// Stores the connection string as given (the caller has checked that it holds no password),
// keeping the file the owner's only as storeOperatorSettings does.
void storeServerConninfo(const std::string& settingsPath, std::string_view conninfo,
                         FileSystem& fileSystem = systemFileSystem());
// Removes the setting; true when there was one.
bool removeServerConninfo(const std::string& settingsPath,
                          FileSystem& fileSystem = systemFileSystem());

}  // namespace urna
