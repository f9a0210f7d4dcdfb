/*
 * Finds the running executable and builds the paths of the kiosk's files from it by plain string
 * work, without checking that they exist. The ini files and the roll take the executable's name
 * without its extension as a prefix; the voters folder depends only on its directory.
 */
#include "folder_store/paths.h"

#include <unistd.h>

#include <climits>
#include <vector>

#include "base/error.h"

namespace urna {

std::string executablePath() {
    std::vector<char> buffer(PATH_MAX + 1);
    // readlink adds no terminating null, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        throw Error("Cannot determine the program's own path");
    return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    // Searching for either character stops a dot in a folder name from counting as an extension:
    // /opt/urna.bin with count1.ini gives /opt/urnacount1.ini, and /opt/v1.2/urna keeps its whole
    // path.
    const size_t last = path.find_last_of("./");
    if (last != std::string_view::npos && path[last] == '.')
        path = path.substr(0, last);
    return std::string(path) + std::string(ext);
}

std::string ExtractFilePath(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string candidateFilePath(std::string_view exePath, ElectionPage page) {
    return ChangeFileExt(exePath, "kandidat" + std::to_string(pageNumber(page)) + ".ini");
}

std::string tallyFilePath(std::string_view exePath, ElectionPage page) {
    return ChangeFileExt(exePath, "count" + std::to_string(pageNumber(page)) + ".ini");
}

std::string operatorSettingsPath(std::string_view exePath) {
    return ChangeFileExt(exePath, "operator.ini");
}

std::string votersFolder(std::string_view exePath) {
    return ExtractFilePath(exePath) + std::string(kVotersFolderName) + "/";
}

std::string voterRollPath(std::string_view exePath) {
    return ChangeFileExt(exePath, "roll.csv");
}

}  // namespace urna
