// Texts for people shared by the verbs' output (UTF-8, Russian).
#pragma once

#include <cstdint>
#include <string>

#include "election/election_state.h"

namespace urna::tool {

// The number with its noun in the form Russian takes after it: countText(5, "голос", "голоса",
// "голосов") gives "5 голосов".
std::string countText(int64_t n, const char* one, const char* few, const char* many);
// "1 голос", "3 голоса", "5 голосов".
std::string votesText(int64_t votes);
// The slot's name in UTF-8, or a note when it is stored empty.
std::string candidateName(const SlotState& slot);
// A server's lists' version as operators read it: "3", or "3 (выборы № 2 на этом сервере)" once
// a new election has begun there.
std::string listsVersionText(int64_t listsVersion);

}  // namespace urna::tool
