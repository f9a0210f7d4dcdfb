/*
 * Turns the stored names and counts of the six posts into the election's state, and appends a
 * Russian message to its problem list for whatever does not add up. One pass per post copies each
 * slot's name and count, checks the slot, then checks the post as a whole against the number of
 * voters. The caller sets the voters and the server beforehand, since the checks on a post read
 * both. The small queries on slots, posts and the election work on the state once it is filled.
 */
#include "election/election_state.h"

#include <algorithm>

#include "base/codec.h"

namespace urna {
namespace {

std::string where(const std::string& path, PostId post, int slot) {
    return path + ", " + postTitle(post) + ", место " + std::to_string(slot) + ": ";
}

// The braces fill Problem in the order of its fields, so reordering those fields breaks this call.
// Slot 0 marks a problem of the whole post.
void add(ElectionState& state, Problem::Kind kind, std::string path, std::string message,
         std::optional<PostId> post = std::nullopt, int slot = 0) {
    state.problems.push_back({kind, std::move(path), post, slot, std::move(message)});
}

// A name saved in another code page shows garbled on the ballot, the results and the protocol.
void checkName(ElectionState& state, const SlotState& s, const std::string& at,
               const std::string& namesPlace, PostId post, int slot) {
    if (!s.nameStored || s.name == kEmptySlot)
        return;
    // The stored bytes go into the message twice: converted as if windows-1251, which shows the
    // garbling people see, and as they are, since they already form UTF-8 text.
    if (readsLikeUtf8(s.name)) {
        add(state, Problem::Kind::GarbledName, namesPlace,
            at + "имя «" + cp1251ToUtf8(s.name) + "» записано в UTF-8 (это «" + s.name +
                "»), а читается как windows-1251: сохраните файл в windows-1251",
            post, slot);
    } else if (holdsByteOutsideCp1251Text(s.name)) {
        add(state, Problem::Kind::GarbledName, namesPlace,
            at + "в имени «" + cp1251ToUtf8(s.name) +
                "» есть знак, которого нет в тексте windows-1251",
            post, slot);
    }
}

}  // namespace

bool SlotState::isCandidate() const {
    // A slot without a stored name still counts once its tally is not 0, negative included, so
    // that its votes do not vanish from the results.
    return name != kEmptySlot && (nameStored || tally.value != 0);
}

int64_t PostState::votes() const {
    // Summed in 64 bits: two slots at 2147483647 already exceed a 32-bit integer.
    int64_t sum = 0;
    for (const SlotState& slot : slotStates)
        sum += slot.votes();
    return sum;
}

bool PostState::hasCandidates() const {
    for (const SlotState& slot : slotStates) {
        if (slot.isCandidate())
            return true;
    }
    return false;
}

std::string postTitle(PostId post) {
    std::string title = postInfo(post).resultsTitleCaption;
    // The empty check comes first because back() on an empty string is undefined.
    if (!title.empty() && title.back() == ':')
        title.pop_back();
    return title;
}

void fillAndCheckPosts(ElectionState& state, const StoredLists& lists,
                       const std::array<std::array<TallyRead, kSlotCount>, 6>& counts,
                       const std::function<std::string(PostId)>& placeOf,
                       const std::function<std::string(PostId)>& namesPlaceOf) {
    for (const PostId id : kPosts) {
        PostState& post = state.posts[static_cast<size_t>(id)];
        // Each PostState starts as Prezident, so its own post has to be set here.
        post.post = id;
        const std::string place = placeOf(id);
        const std::string namesPlace = namesPlaceOf(id);
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            SlotState& s = post.slotStates[slot - 1];
            // A slot without a key keeps the name and flag it had, so the state should come in
            // with fresh slots.
            if (const auto& name = lists[static_cast<size_t>(id)][slot - 1]) {
                s.name = *name;
                s.nameStored = true;
            }
            s.tally = counts[static_cast<size_t>(id)][slot - 1];
            const std::string at = where(place, id, slot);
            // The chain reports at most one count problem per slot, and text that is no integer is
            // caught before its value is looked at.
            if (s.tally.kind == TallyRead::Kind::Invalid) {
                add(state, Problem::Kind::InvalidTally, place,
                    at + "счёт «" + cp1251ToUtf8(s.tally.text) + "» — не целое число", id, slot);
            } else if (s.tally.value < 0) {
                add(state, Problem::Kind::NegativeTally, place,
                    at + "отрицательный счёт " + std::to_string(s.tally.value), id, slot);
            } else if (s.tally.value > 0 && s.name == kEmptySlot) {
                add(state, Problem::Kind::VotesForEmptySlot, place,
                    at + "за пустое место «#» записано голосов: " + std::to_string(s.tally.value),
                    id, slot);
            } else if (s.tally.value > 0 && !s.nameStored) {
                // Here the name has no key at all, unlike the branch above, where the empty-slot
                // marker itself is stored.
                add(state, Problem::Kind::VotesForEmptySlot, place,
                    at + "записано голосов: " + std::to_string(s.tally.value) +
                        ", а имени кандидата нет (" + namesPlace + ")",
                    id, slot);
            }
            // Runs whatever the count checks found, so one slot can yield two problems; this one
            // points to where the names are kept.
            checkName(state, s, where(namesPlace, id, slot), namesPlace, id, slot);
        }
        // nameStored is needed here: a missing name is an empty string, which differs from the
        // marker and would pass for a candidate.
        const bool listed = std::ranges::any_of(post.slotStates, [](const SlotState& s) {
            return s.nameStored && s.name != kEmptySlot;
        });
        if (!listed) {
            add(state, Problem::Kind::PostWithoutList, namesPlace,
                postTitle(id) + ": список кандидатов не задан (" + namesPlace +
                    "): кнопки бюллетеня пусты, но принимают голоса",
                id);
        }
        // Compared post by post, because one voter may vote for several posts. With 5 voters, 5
        // votes pass and 6 are reported.
        if (post.votes() > state.voters) {
            add(state, Problem::Kind::MoreVotesThanVoters, place,
                postTitle(id) + ": голосов за пост " + std::to_string(post.votes()) +
                    " больше, чем отметившихся избирателей (" + std::to_string(state.voters) +
                    "): голоса без отметки" +
                    (state.server.empty() ? " или файлы двух разных выборов" : ""),
                id);
        }
    }
}

bool ElectionState::untouched() const {
    // Looks at each slot rather than the post's sum, where counts of 3 and -3 would cancel to 0.
    // An invalid count also makes the election touched.
    return voters == 0 && std::ranges::all_of(posts, [](const PostState& post) {
               return std::ranges::all_of(post.slotStates, [](const SlotState& slot) {
                   return slot.tally.kind != TallyRead::Kind::Invalid && slot.votes() == 0;
               });
           });
}

}  // namespace urna
