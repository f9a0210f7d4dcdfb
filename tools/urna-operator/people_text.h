// Texts for people shared by the verbs' output (UTF-8, Russian).
#pragma once

#include <cstdint>
#include <string>

#include "election/election_state.h"
#include "election/operator_wording.h"

namespace urna::tool {

// "1 голос", "3 голоса", "5 голосов".
std::string votesText(int64_t votes);
// The slot's name in UTF-8, or a note when it is stored empty.
std::string candidateName(const SlotState& slot);

}  // namespace urna::tool
