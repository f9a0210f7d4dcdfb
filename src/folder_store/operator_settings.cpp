#include "folder_store/operator_settings.h"

#include <sodium.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "base/error.h"
#include "base/ini_file.h"
#include "folder_store/paths.h"
#include "folder_store/shared_folder.h"

namespace urna {
namespace {

constexpr std::string_view kSection = "Operator";
constexpr std::string_view kLoginKey = "Login";
constexpr std::string_view kPasswordKey = "Password";
constexpr std::string_view kServerSection = "Server";
constexpr std::string_view kConninfoKey = "ConnInfo";
// Reads return at most 2047 characters; the login is stored with a quote on either side.
constexpr size_t kMaxLoginLength = 2045;

// Reads trim blanks and take off one pair of enclosing quotes, so a quoted login comes back
// exactly, with its leading and trailing blanks and its own quotes.
std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The settings are the operator's secret: a new file starts as the owner's only (in a folder
// shared with its group, readable by the group too), and an existing one gets the group's and
// others' bits of that mode (keeping its own, so a read-only file stays so). True when the file
// was made here.
bool prepareOwnerOnlyFile(FileSystem& fileSystem, const std::string& path) {
    const unsigned mode = settingsFileMode(ExtractFilePath(path), fileSystem);
    if (std::unique_ptr<WritableFile> file = fileSystem.createFile(path, mode)) {
        const bool ok = file->setMode(mode);
        file->close();
        if (!ok) {
            fileSystem.remove(path);
            throw unableToWriteError(path);
        }
        return true;
    }
    if (errno != EEXIST)
        throw unableToWriteError(path);
    const std::optional<FileStatus> status = fileSystem.status(path);
    if (!status || !status->isRegular() ||
        !fileSystem.setMode(path, (status->mode & 0700) | (mode & 0077)))
        throw unableToWriteError(path);
    return false;
}

// Makes the writes on the settings file and commits them, the file the owner's only.
template <typename Writes>
void writeOwnerOnlySettings(FileSystem& fileSystem, const std::string& settingsPath,
                            Writes&& writes) {
    const bool created = prepareOwnerOnlyFile(fileSystem, settingsPath);
    try {
        IniFile settings(settingsPath, fileSystem);
        writes(settings);
        settings.release();
    } catch (...) {
        // A failed store leaves no file behind that was not there before.
        if (created)
            fileSystem.remove(settingsPath);
        throw;
    }
}

}  // namespace

bool operatorSignInMatches(std::string_view exePath, std::string_view login,
                           std::string_view password, FileSystem& fileSystem) {
    IniFile settings(operatorSettingsPath(exePath), fileSystem);
    const std::optional<std::string> storedLogin = settings.find(kSection, kLoginKey);
    if (!storedLogin || *storedLogin != login)
        return false;
    const std::optional<std::string> hash = settings.find(kSection, kPasswordKey);
    if (!hash || sodium_init() < 0)
        return false;
    return crypto_pwhash_str_verify(hash->c_str(), password.data(), password.size()) == 0;
}

bool operatorSignInStored(std::string_view exePath, FileSystem& fileSystem) {
    IniFile settings(operatorSettingsPath(exePath), fileSystem);
    settings.openForReading();
    return settings.find(kSection, kLoginKey) || settings.find(kSection, kPasswordKey);
}

void storeOperatorSettings(const std::string& settingsPath, std::string_view login,
                           std::string_view password, FileSystem& fileSystem) {
    if (login.empty())
        throw Error("The operator login is empty");
    if (login.size() > kMaxLoginLength)
        throw Error("The operator login is too long");
    if (password.empty())
        throw Error("The operator password is empty");
    if (sodium_init() < 0)
        throw Error("Cannot start the password hashing library");

    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw Error("Not enough memory to hash the operator password");
    }

    writeOwnerOnlySettings(fileSystem, settingsPath, [&](IniFile& settings) {
        settings.WriteString(kSection, kLoginKey, quoted(login));
        settings.WriteString(kSection, kPasswordKey, hash);
    });
}

std::optional<std::string> readServerConninfo(std::string_view exePath, FileSystem& fileSystem) {
    IniFile settings(operatorSettingsPath(exePath), fileSystem);
    // A kiosk that cannot tell whether it has a server must not count on its own.
    settings.openForReading();
    std::optional<std::string> conninfo = settings.find(kServerSection, kConninfoKey);
    if (conninfo && conninfo->empty())
        return std::nullopt;
    return conninfo;
}

void storeServerConninfo(const std::string& settingsPath, std::string_view conninfo,
                         FileSystem& fileSystem) {
    writeOwnerOnlySettings(fileSystem, settingsPath, [&](IniFile& settings) {
        settings.WriteString(kServerSection, kConninfoKey, quoted(conninfo));
    });
}

bool removeServerConninfo(const std::string& settingsPath, FileSystem& fileSystem) {
    IniFile settings(settingsPath, fileSystem);
    if (!settings.find(kServerSection, kConninfoKey))
        return false;
    settings.DeleteKey(kServerSection, kConninfoKey);
    settings.release();
    return true;
}

}  // namespace urna
