/*
 * Words vote counts and candidates' names for output, converting the stored names from
 * windows-1251 to UTF-8.
 */
#include "people_text.h"

#include "base/codec.h"

namespace urna::tool {

std::string votesText(int64_t votes) {
    return countText(votes, "голос", "голоса", "голосов");
}

std::string candidateName(const SlotState& slot) {
    return slot.name.empty() ? "(без имени)" : cp1251ToUtf8(slot.name);
}

}  // namespace urna::tool
