// The candidates' names that the kiosk can show whole only in a smaller face, found without a
// display, in the kiosk's own fonts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "election/catalogue.h"

namespace urna::tool {

// The warnings' lines (UTF-8) for the posts that have a list, in post order.
std::vector<std::string> namesShownSmaller(
    const char* verb, const std::array<std::optional<CandidateList>, 6>& lists);

}  // namespace urna::tool
