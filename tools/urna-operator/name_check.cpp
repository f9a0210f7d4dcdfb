/*
 * Gathers the name warnings for the candidate lists it is given, working under an offscreen Qt
 * application.
 */
#include "name_check.h"

#include "election/election_state.h"
#include "offscreen_gui.h"
#include "setup/name_warnings.h"
#include "ui/look.h"

namespace urna::tool {

std::vector<std::string> namesShownSmaller(
    const char* verb, const std::array<std::optional<CandidateList>, 6>& lists) {
    std::vector<std::string> lines;
    // The lambda runs before withOffscreenGui returns, so the lines it adds by reference are
    // complete when they are returned.
    withOffscreenGui(verb, [&] {
        registerFontSubstitutes();
        for (const PostId post : kPosts) {
            if (const auto& list = lists[static_cast<size_t>(post)]) {
                for (std::string& line : nameWarnings(post, *list))
                    lines.push_back(std::move(line));
            }
        }
    });
    return lines;
}

}  // namespace urna::tool
