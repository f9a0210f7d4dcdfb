// A kiosk started through a link to its executable: its data lies beside the executable the link
// leads to, not beside the link, so it would keep its election where its user does not look.
#pragma once

#include <optional>
#include <string>

namespace urna {

// The folder the kiosk would keep its data in (exePath's, ending in "/") when invokedAs, the
// program's name as it was started (argv[0], found on PATH when it has no "/"), leads to exePath
// from another folder. Nothing when it comes from exePath's own folder or cannot be followed.
std::optional<std::string> folderOfALinkedStart(const std::string& invokedAs,
                                                const std::string& exePath);

// The text of the box that turns away a kiosk started through a link (UTF-8).
std::string linkedStartText(const std::string& folder);

}  // namespace urna
