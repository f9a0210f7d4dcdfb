// Words the operator's messages share, whichever store keeps the election (UTF-8, Russian).
#pragma once

#include <cstdint>
#include <string>

namespace urna {

// The number with its noun in the form Russian takes after it: countText(5, "голос", "голоса",
// "голосов") gives "5 голосов".
std::string countText(int64_t n, const char* one, const char* few, const char* many);
// A server's lists' version as operators read it: "3", or "3 (выборы № 2 на этом сервере)" once
// a new election has begun there.
std::string listsVersionText(int64_t listsVersion);

}  // namespace urna
