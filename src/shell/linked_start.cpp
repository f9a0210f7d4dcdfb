/*
 * Detects a start through a link lying in another folder than the program. The name used at the
 * start becomes a path, searched on PATH if it has no "/", and must resolve to exePath. Then the
 * folder holding that path, not the link's target, is compared with the executable's.
 */
#include "shell/linked_start.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "folder_store/paths.h"

namespace urna {
namespace {

std::optional<std::string> fullPath(const std::string& path) {
    // Given no buffer, realpath allocates the result, hence the free below; it returns null for a
    // path that does not exist.
    char* full = realpath(path.c_str(), nullptr);
    if (full == nullptr)
        return std::nullopt;
    std::string resolved = full;
    std::free(full);
    return resolved;
}

// Where a shell would have found a name without "/": the first executable of that name on PATH.
std::optional<std::string> foundOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "";
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        std::string folder(folders.substr(0, colon));
        folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
        // An empty entry means the current folder: "/usr/bin::/bin" gives "./" plus the name as
        // its second candidate.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> folderOfALinkedStart(const std::string& invokedAs,
                                                const std::string& exePath) {
    if (invokedAs.empty())
        return std::nullopt;
    const std::optional<std::string> invoked =
        invokedAs.find('/') != std::string::npos ? invokedAs : foundOnPath(invokedAs);
    if (!invoked || fullPath(*invoked) != exePath)
        return std::nullopt;  // a name given by whoever started it, not a path to this program
    const std::string exeFolder = ExtractFilePath(exePath);
    const std::string invokedFolder = ExtractFilePath(*invoked);
    const std::optional<std::string> linkFolder =
        fullPath(invokedFolder.empty() ? "." : invokedFolder);
    // A link /home/a/kiosk to /opt/urna/kiosk compares "/home/a/" with "/opt/urna/" and counts as
    // linked. The second test serves the root folder, which realpath already ends in "/".
    if (!linkFolder || *linkFolder + "/" == exeFolder || *linkFolder == exeFolder)
        return std::nullopt;
    return exeFolder;
}

std::string linkedStartText(const std::string& folder) {
    return "Программа запущена по ссылке, а её данные лежат рядом с ней самой, в папке " + folder +
           ". Запустите программу из этой папки. Киоск не запущен.";
}

}  // namespace urna
