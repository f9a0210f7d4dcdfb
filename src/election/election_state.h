// A whole election as a store holds it: the six posts with their names and counts, read
// as the results pages read them, the voters who have checked in, and every problem the election
// committee should know of before it trusts the numbers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "election/catalogue.h"
#include "election/counts.h"
#include "election/polls.h"

namespace urna {

struct SlotState {
    std::string name;         // windows-1251; empty when the candidate file has no key for it
    bool nameStored = false;  // the candidate file has the slot's key
    TallyRead tally;
    // A row of the results: a slot whose name is not the empty-slot marker and that has a stored
    // name or votes.
    bool isCandidate() const;
    int64_t votes() const { return tally.value; }
};

struct PostState {
    PostId post = PostId::Prezident;
    std::array<SlotState, kSlotCount> slotStates;
    int64_t votes() const;  // all the post's counts together
    bool hasCandidates() const;
};

struct Problem {
    enum class Kind {
        Unreadable,
        InvalidTally,
        NegativeTally,
        VotesForEmptySlot,
        MoreVotesThanVoters,
        LeftoverTemporary,
        NotWritable,
        SettingsMissing,
        SettingsMode,
        VotersFolder,
        NotAMarker,
        UnfinishedMove,
        NoListsOnServer,
        CommitsWaiting,
        // Seen by the committee as names or counts gone, with no word of the cause.
        FileMissing,
        NotAFile,
        IgnoredLine,
        GarbledName,
        PostWithoutList,
        CountsMissing,
    };
    Kind kind;
    std::string path;  // the file or folder concerned
    std::optional<PostId> post;
    int slot = 0;         // 1 to 10, 0 when no slot is concerned
    std::string message;  // for people, in Russian (UTF-8)
};

struct ElectionState {
    std::string folder;  // the kiosk folder, ending in "/"
    // The shared election's server ("host:port") when the election is kept there, else empty.
    std::string server;
    std::array<PostState, 6> posts;
    // Checked in, never listed by name: the markers in the voters folder, or the server's names.
    int64_t voters = 0;
    bool kioskRunning = false;  // on the kiosk folder (the folder's lock)
    int64_t listsVersion = 0;   // the server's lists' version
    PollsState polls;
    std::vector<Problem> problems;
    // No vote on any post and nobody checked in: the protocol is the one before the first voter.
    bool untouched() const;
};

// Fills the posts with the stored names and the counts (by PostId order) and checks what holds in
// either store: every count an integer and not negative, no votes on an empty slot or a slot
// without a name, no post with more votes than voters, a list on every post, names that read as
// windows-1251 text. placeOf(post) names where the post's counts are kept and namesPlaceOf(post)
// where its names are, for the problems.
void fillAndCheckPosts(ElectionState& state, const StoredLists& lists,
                       const std::array<std::array<TallyRead, kSlotCount>, 6>& counts,
                       const std::function<std::string(PostId)>& placeOf,
                       const std::function<std::string(PostId)>& namesPlaceOf);

// The post's name for people (UTF-8): the results page's caption without its colon.
std::string postTitle(PostId post);
inline constexpr std::array<PostId, 6> kPosts{PostId::Prezident, PostId::MinObr, PostId::Mculture,
                                              PostId::Fculture,  PostId::Obp,    PostId::Kraeved};

}  // namespace urna
