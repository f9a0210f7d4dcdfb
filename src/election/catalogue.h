// The six posts of the election and every name under which they appear: file sections, tally
// defaults, captions and control names of the setup, ballot and results pages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace urna {

enum class PostId { Prezident, MinObr, Mculture, Fculture, Obp, Kraeved };
enum class ElectionPage { Page1 = 1, Page2 = 2, Page3 = 3 };
enum class Side { Left = 0, Right = 1 };

inline constexpr int kSlotCount = 10;
inline constexpr std::array<ElectionPage, 3> kPages{ElectionPage::Page1, ElectionPage::Page2,
                                                    ElectionPage::Page3};
inline constexpr std::array<Side, 2> kSides{Side::Left, Side::Right};

// The empty-slot marker of a candidate list.
inline constexpr std::string_view kEmptySlot = "#";

// Ten candidate names (windows-1251 text); slot n is element n - 1.
using CandidateList = std::array<std::string, kSlotCount>;
// Ten vote counters; slot n is element n - 1.
using TallyList = std::array<int32_t, kSlotCount>;
// A page's two posts, left post first.
using PageCandidates = std::array<CandidateList, 2>;
using PageTallies = std::array<TallyList, 2>;

// Captions are UTF-8 (they go to widgets); section names and key names are ASCII.
struct PostInfo {
    PostId id;
    ElectionPage page;
    Side side;

    const char* candidateSectionWritten;  // by the setup page
    const char* candidateSectionRead;     // by the ballot and results pages
    const char* tallySection;
    const char* tallyDefaultPrefix;  // "prcount" gives "prcount1" ... "prcount10"

    // Setup page.
    const char* setupTitleLabel;
    const char* setupTitleCaption;
    const char* setupCountEdit;
    const char* setupCountEditText;
    const char* setupCountButton;
    const char* setupEditorPanel;
    const char* setupPanelLabel;
    const char* setupPanelLabelCaption;
    const char* setupFieldPrefix;
    const char* setupCreateButton;

    // Ballot page.
    const char* ballotPanel;
    const char* ballotLabel;
    const char* ballotLabelCaption;
    const char* ballotRadioPrefix;
    const char* ballotVoteButton;

    // Results page.
    const char* resultsTitleLabel;
    const char* resultsTitleCaption;
    const char* resultsNamePrefix;
    const char* resultsCountPrefix;
};

const PostInfo& postInfo(PostId post);
// The page's two posts, left then right.
std::array<PostId, 2> postsOf(ElectionPage page);
PostId postAt(ElectionPage page, Side side);
inline int pageNumber(ElectionPage page) {
    return static_cast<int>(page);
}
inline int sideIndex(Side side) {
    return static_cast<int>(side);
}

// "Ident0" for slot 1 ... "Ident9" for slot 10.
std::string slotKey(int slot);
// A per-slot name: prefix followed by the slot number ("Prez" and 3 give "Prez3").
std::string slotName(std::string_view prefix, int slot);
// The text passed as default when reading tally slot n of a post ("prcount1").
std::string tallyDefault(PostId post, int slot);

}  // namespace urna
