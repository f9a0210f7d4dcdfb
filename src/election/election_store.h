// What the pages ask of the stored election, in the election's own words: read a page's names and
// counts, check in a name, cast a vote for a post's slot, close a ballot page, store a page's new
// lists, and the operator's sign-in. Each store keeps its own counts: it reads, adds and writes
// them, refuses the vote that would overflow a count, and caches what it needs. Two stores answer
// it: the kiosk folder (FolderElection) and a PostgreSQL server shared by several kiosks; start-up
// chooses one, once (openElectionStore).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "election/catalogue.h"
#include "election/page_files.h"

namespace urna {

// The box of a vote refused because the post's list, read again, is not the one the voter saw.
inline constexpr const char* kListReadAgainText =
    "Список кандидатов обновлён. Голос не учтён: проголосуйте ещё раз.";

class ElectionStore {
public:
    virtual ~ElectionStore() = default;

    // Reads the page's candidate names; each slot's current name is the default of its read.
    // Returns the version of the lists the names belong to (a server's lists change on every
    // kiosk).
    virtual int64_t readCandidates(ElectionPage page, PageCandidates& names) = 0;
    virtual PageTallyReads readTallies(ElectionPage page) = 0;

    struct CheckIn {
        bool accepted = false;     // false: the name, in any letter case, checked in before
        int64_t listsVersion = 0;  // the lists' version at that moment
    };
    // The lists' versions of one election share their upper 32 bits: a new election starts at the
    // next multiple of 2^32, so that a ballot can tell that its voter checked in to an election
    // that has ended since (a shared election's new-election can come while a voter votes).
    static int64_t electionOf(int64_t listsVersion) { return listsVersion >> 32; }
    // The lists' changes within their election.
    static int64_t changesInElection(int64_t listsVersion) {
        return listsVersion - (electionOf(listsVersion) << 32);
    }
    // Records the name's check-in at once, unless it checked in before. The name is UTF-8, as
    // typed: every letter counts, whether or not windows-1251 has it. While the polls are closed
    // it records nothing and raises PollsClosedError (kPollsClosedText).
    virtual CheckIn checkIn(std::string_view utf8Name) = 0;

    enum class VoteOutcome {
        Counted,
        // The answer to an earlier press for this post was lost, and that press was counted: the
        // voter's vote for the post is in, and this press adds nothing.
        CountedBefore,
    };
    struct Vote {
        VoteOutcome outcome = VoteOutcome::Counted;
        TallyList counts{};  // the post's counts with this vote, as the store has them
    };
    // Casts one vote for the slot (1 to 10) of the post, on a ballot that shows the lists of
    // listsVersion. Raises ListsChangedError, counting nothing, when lists that ballot may show
    // were stored since (each store says which), and "Integer overflow", counting nothing, when
    // the slot's count is 2147483647.
    virtual Vote castVote(PostId post, int slot, int64_t listsVersion) = 0;
    // A ballot page's close: the store keeps the page's counts whole where it has not yet.
    virtual void closeBallotPage(ElectionPage page) = 0;
    // A setup page's close: stores the new lists (nullptr: the post keeps its list), their posts'
    // counts zeroed with them and the page's other post keeping its counts. Returns the lists'
    // new version.
    virtual int64_t storeLists(ElectionPage page,
                               const std::array<const CandidateList*, 2>& lists) = 0;

    // The operator's sign-in (login windows-1251, password UTF-8); while it lasts the store may
    // store lists. endOperatorSession ends it.
    virtual bool signInOperator(std::string_view cp1251Login, std::string_view password) = 0;
    virtual void endOperatorSession() = 0;

    // Readies, once the first window is up, what the first check-in would otherwise wait for.
    virtual void prepareForCheckIns() {}

    // Whether other kiosks count in this election too (a server's), or this kiosk alone.
    virtual bool sharedByKiosks() const { return false; }

    // The polls. An election starts with them open; once they are closed no name checks in (a
    // ballot already open is still finished) and the counts are for everyone to see. While they
    // are open the counts are the operator's only: the kiosk shows the results pages to a
    // signed-in operator alone, and a server gives them to no kiosk login.
    struct PollsState {
        bool closed = false;
        std::optional<int64_t> changedAt;  // Unix time of the last open or close; none: never
    };
    static constexpr const char* kPollsClosedText = "Голосование окончено.";
    static constexpr const char* kResultsAfterCloseText =
        "Итоги будут видны после окончания голосования.";
    // Read anew on every call: urna-operator opens and closes the polls while kiosks run.
    virtual PollsState readPollsState() = 0;
    // The operator's only: on the folder, for the caller that checked the operator's password; on
    // a server, in the operator's session. Opening open polls or closing closed ones changes
    // nothing (the time of the change stays). Returns the state now.
    virtual PollsState setPollsClosed(bool closed) = 0;
};

}  // namespace urna
