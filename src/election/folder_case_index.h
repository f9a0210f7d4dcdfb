// The names in a folder by their case-folded form, so that finding a name's case variants does not
// read a folder of 100,000 voter markers on every check-in. The kernel's change notifications keep
// the index current: no timestamp is trusted, and the program's own new markers need no special
// care.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace urna {

// The names in folder (of any kind: the caller checks what they are) that equal fileName but for
// letter case as foldCaseUtf8 ignores it, fileName itself included when it is there. Empty when
// the folder cannot be read.
std::vector<std::string> caseVariantsInFolder(const std::string& folder, std::string_view fileName);

}  // namespace urna
