/*
 * Holds the fixed table of the six posts and the small functions that turn a post, page, side or
 * slot into the names used in files and on pages. Lookups are plain arithmetic on enum values, not
 * searches, so the table's order, the PostId order and the page and side numbers must agree. Slots
 * count from 1 in every function here.
 */
#include "election/catalogue.h"

namespace urna {
namespace {

// Rows must stand in PostId order, because postInfo uses the enum value as the index, and each
// row's page and side must match what postAt computes. Values fill PostInfo by position, and
// nearly all are const char*, so two swapped strings still compile. The spellings of one post
// differ on purpose between fields: Mculture has the sections "Mculture", "MCulture" and
// "MinCulture", so don't unify them.
constexpr std::array<PostInfo, 6> kPosts{{
    {PostId::Prezident, ElectionPage::Page1, Side::Left,
     "Prezident", "Prezident", "Prezident", "prcount",
     "OpPrezTitleLabel", "Президент:", "OpPrezEdit", "Кол - во кандидатов", "OpPrezEditBtn",
     "OpPrezPanel", "OpPrezPanelLabel", "На пост президента:", "Prez", "OpCreatePrezVoteBtn",
     "VFPrezidentPanel", "VFprezidentLabel", "На пост президента:", "VFPrRB",
     "VFPrezidentVoteBtn",
     "RPrezidentTitleLabel", "Президент:", "RPrezidentLabel", "RPrezCount"},
    {PostId::MinObr, ElectionPage::Page1, Side::Right,
     "MinObr", "MinObr", "MinObr", "mobrcount",
     "OpMobrTitleLabel", "Министр Образования:", "OpMobrEdit", "Кол - во кандидатов",
     "OpMobrEditBtn", "OpMobrPanel", "OpMobrPanelLabel", "На пост министра образования:",
     "MinObr", "OpCreateMobrVoteBtn",
     "VFMobrPanel", "VFMobrLabel", "На пост министра образования:", "VFMobrRB", "VFMobrVoteBtn",
     "RMobrLabelTitleLabel", "Министр образования:", "RMobrLabel", "RMobrCount"},
    {PostId::Mculture, ElectionPage::Page2, Side::Left,
     "Mculture", "MCulture", "MinCulture", "mccount",
     "OpMcultureTitleLabel", "Министр Культуры:", "OpMCultureEdit", "Кол - во кандидатов",
     "OpMCultureEditBtn", "OpMculturePanel", "OpMculturePanelLabel",
     "На пост министра культуры:", "MinCulture", "OpCreateMcultureVoteBtn",
     "VFMculturePanel", "VFMcultureLabel", "На пост министра культуры:", "VFMCRB",
     "VFMcultureVoteBtn",
     "RMcultureTitleLabel", "Министр культуры:", "RMcultureLabel", "RMcultureCount"},
    {PostId::Fculture, ElectionPage::Page2, Side::Right,
     "Fculture", "FCulture", "FizCulture", "fccount",
     "OpFcultureTitleLabel", "Министр Физ-культуры:", "OpFcultureEdit", "Кол -- во кандидатов",
     "OpFcultureEditBtn", "OpFculturePanel", "OpFculturePanelLabel",
     "На пост министра физкультуры:", "Fiz", "OpCreateFCultureVoteBtn",
     "VFFculturePanel", "VFFcultureLabel", "На пост министра физкультуры:", "VFFCRB",
     "VFFcultureVoteBtn",
     "RFcultureTitleLabel", "Министр физкультуры:", "RFcultureLabel", "RFcultureCount"},
    {PostId::Obp, ElectionPage::Page3, Side::Left,
     "Obp", "Obp", "Obp", "obpcount",
     "OpObpTitleLabel", "Председатель порядка:", "OpObpEdit", "Кол - во кандидатов",
     "OpObpEditBtn", "OpObpPanel", "OpObpPanelLabel", "На пост председателя порядка:", "Obp",
     "OpCreateObpVoteBtn",
     "VfObpPanel", "VFObpLabel", "На пост председателя порядка:", "VFObpRB", "VFObpVoteBtn",
     "RObpTitleLabel", "Министр общественного порядка:", "RObpLabel", "RObpCount"},
    {PostId::Kraeved, ElectionPage::Page3, Side::Right,
     "Kraeved", "Kraeved", "Kraeved", "krcount",
     "OpKraevedTitleLabel", "Министр краеведения:", "OpKraevedEdit", "Кол - во кандидатов",
     "OpKraevedEditBtn", "OpKraevedPanel", "OpKraevedPanelLabel",
     "На пост министра краеведния:", "Kraeved", "OpCreateKraevedVoteBtn",
     "VFKraevedPanel", "VFKraevedLabel", "На пост министра краеведения:", "VFKraevedRB",
     "VFKraevedVoteBtn",
     "RKraevedTitleLabel", "Министр краеведения:", "RKraevedLabel", "RKraevedCount"},
}};

}  // namespace

// Expects one of the six enumerators. The reference is to static data and stays valid for the
// whole run.
const PostInfo& postInfo(PostId post) { return kPosts[static_cast<size_t>(post)]; }

// Two posts per page, left before right: Page2 and Right give 2 * (2 - 1) + 1 = 3, which is
// Fculture. Reordering PostId or renumbering the pages would break this.
PostId postAt(ElectionPage page, Side side) {
    return static_cast<PostId>(2 * (pageNumber(page) - 1) + sideIndex(side));
}

// The order matches sideIndex, so element 0 here belongs to element 0 of PageCandidates and
// PageTallies.
std::array<PostId, 2> postsOf(ElectionPage page) {
    return {postAt(page, Side::Left), postAt(page, Side::Right)};
}

// Keys count from 0 although slots count from 1, unlike the names slotName builds.
std::string slotKey(int slot) { return "Ident" + std::to_string(slot - 1); }

std::string slotName(std::string_view prefix, int slot) {
    return std::string(prefix) + std::to_string(slot);
}

// For Mculture and slot 2 the result is "mccount2". It is text, not a number.
std::string tallyDefault(PostId post, int slot) {
    return slotName(postInfo(post).tallyDefaultPrefix, slot);
}

}  // namespace urna
