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
#include <string>
#include <string_view>
#include <vector>

#include "election/catalogue.h"
#include "election/counts.h"
#include "election/election_state.h"
#include "election/polls.h"
#include "election/voter_roll.h"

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
    // A results page's names and counts, as readCandidates and readTallies read them; a store on a
    // server reads both in one round trip, at one moment.
    virtual PageTallyReads readCandidatesAndTallies(ElectionPage page, PageCandidates& names) {
        readCandidates(page, names);
        return readTallies(page);
    }

    struct CheckIn {
        bool accepted = false;     // false: the name, in any letter case, checked in before
        int64_t listsVersion = 0;  // the lists' version at that moment
        bool onRoll = true;        // false: the store keeps a roll without the name (not accepted)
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
    // typed: every letter counts, whether or not windows-1251 has it. With a voter roll, only a
    // name on it checks in, as the roll's name (see voter_roll.h), and that before the has-voted
    // check. While the polls are closed it records nothing and raises PollsClosedError
    // (kPollsClosedText), before the roll is looked at.
    virtual CheckIn checkIn(std::string_view utf8Name) = 0;
    struct CheckInWithLists {
        CheckIn checkIn;
        // The six posts' stored names at checkIn.listsVersion, where the store read them with
        // the check-in; nothing: the ballot pages read them themselves.
        std::optional<StoredLists> lists;
    };
    // checkIn at a kiosk whose ballots show the lists of shownListsVersion: a store on a server
    // reads the lists with the check-in, in the same round trip, when other lists are stored.
    virtual CheckInWithLists checkInShowing(std::string_view utf8Name,
                                            int64_t /*shownListsVersion*/) {
        return {checkIn(utf8Name), std::nullopt};
    }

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
    // The voter's ballot is over (the next-voter reset, the idle reset): a store that keeps the
    // ballot of a check-in (a server's) lets no vote be cast on it any more.
    virtual void endBallot() {}
    // A setup page's close: stores the new lists (nullptr: the post keeps its list), their posts'
    // counts zeroed with them and the page's other post keeping its counts. Returns the lists'
    // new version.
    virtual int64_t storeLists(ElectionPage page,
                               const std::array<const CandidateList*, 2>& lists) = 0;
    struct PageListsStored {
        int64_t listsVersion = 0;
        // Whether names holds the page's names as readCandidates would read them now: a store on
        // a server reads them back in the round trip that stores; another leaves it to the ballot.
        bool namesRead = false;
    };
    // A setup page's close: storeLists, and where the store can, the names read back with it
    // (names: the ballot's, each the default of its read).
    virtual PageListsStored storeListsReadingBack(ElectionPage page,
                                                  const std::array<const CandidateList*, 2>& lists,
                                                  PageCandidates& /*names*/) {
        return {storeLists(page, lists), false};
    }

    // The operator's sign-in (login windows-1251, password UTF-8); while it lasts the store may
    // store lists. endOperatorSession ends it.
    virtual bool signInOperator(std::string_view cp1251Login, std::string_view password) = 0;
    virtual void endOperatorSession() = 0;

    // Readies, once the first window is up, what the first check-in would otherwise wait for.
    virtual void prepareForCheckIns() {}

    // Whether other kiosks count in this election too (a server's), or this kiosk alone.
    virtual bool sharedByKiosks() const { return false; }

    // What urna-operator's verbs ask of the election as a whole. Texts are for the operator
    // (UTF-8): each store names its own place, so the verbs word nothing store by store.

    // The whole election read at one moment, with every problem the committee should know of
    // before it trusts the numbers (status and report).
    virtual ElectionState readElectionState() = 0;
    // Whether readElectionState needs the operator's sign-in first (a server shows how many have
    // checked in to the operator alone).
    virtual bool operatorReadsElection() const { return false; }
    // Raises the error a results page would stop on when it reads the counts (a count that is no
    // number), so that no report is half made.
    virtual void checkCountsAsResultsRead() {}
    // The six posts' stored names, as a kiosk reads them.
    virtual StoredLists readStoredLists() = 0;
    // Stores the given posts' lists at once (nullptr: the post keeps its list and counts), their
    // counts zeroed, while the election has neither a check-in nor a count other than 0 (one that
    // is no number included); false, storing nothing, once it has.
    virtual bool storeListsBeforeVoting(const std::array<const CandidateList*, 6>& lists) = 0;

    struct NewElection {
        std::string journalPlace;         // where the last election went, for the journal
        std::vector<std::string> report;  // what moved and what the new election holds, by line
    };
    // Moves the election into the archive, deleting nothing, and starts an empty one (keepLists:
    // with the same lists); stamp names the archive where the store names it by the time.
    virtual NewElection startNewElection(bool keepLists, std::string_view stamp) = 0;
    // The line that follows an error of startNewElection: what became of the election.
    virtual std::string newElectionFailedText() const = 0;

    // Keeps every kiosk off the election's data for the store's life, while the operator changes
    // it: nothing when done or not needed, else why not, with nothing changed.
    virtual std::optional<std::string> keepKiosksOff() { return std::nullopt; }
    // Why lists cannot be stored before the last new election is finished, if it was cut short.
    virtual std::optional<std::string> newElectionUnfinished() { return std::nullopt; }
    // Why the operator cannot sign in at all (no sign-in is set), else nothing.
    virtual std::optional<std::string> operatorSignInUnset() { return std::nullopt; }
    // The refusal of a wrong login or password.
    virtual std::string signInRefusedText() const = 0;

    // The lines status shows after the kiosk folder's: whether the kiosk runs on it, or the
    // shared election's server and its lists' version.
    virtual std::vector<std::string> placeLines(const ElectionState& state) const = 0;
    // The check-ins where the store keeps them: "в папке избирателей 3 отметки", or, with none,
    // that nobody has checked in.
    virtual std::string checkInsText(int64_t voters) const = 0;
    // After "совпадают с записанными" and "загружены из ФАЙЛ": where the lists are and where they
    // went (" на сервере выборов X", " на сервер выборов X"), nothing where the messages need no
    // place.
    virtual std::string listsAtText() const { return {}; }
    virtual std::string listsToText() const { return {}; }

    // The polls (election/polls.h). While they are open the counts are the operator's only: the
    // kiosk shows the results pages to a signed-in operator alone, and a server gives them to no
    // kiosk login.
    using PollsState = urna::PollsState;
    static constexpr const char* kPollsClosedText = "Голосование окончено.";
    static constexpr const char* kResultsAfterCloseText =
        "Итоги будут видны после окончания голосования.";
    // Read anew on every call: urna-operator opens and closes the polls while kiosks run.
    virtual PollsState readPollsState() = 0;
    struct PollsWithPage {
        PollsState polls;
        // The page's counts, read with the polls' state at one moment, names filled as
        // readCandidatesAndTallies fills them; nothing when the store leaves them to the page's
        // activation.
        std::optional<PageTallyReads> tallies;
    };
    // The polls' state for a results page that opens only once they are closed (the main window's
    // click, no operator signed in): a store on a server reads the page with it, in the same round
    // trip (its counts where the server gives them to the caller), so that the page opens on them
    // without asking again.
    virtual PollsWithPage readPollsWithPage(ElectionPage /*page*/, PageCandidates& /*names*/) {
        return {readPollsState(), std::nullopt};
    }
    // The operator's only: on the folder, for the caller that checked the operator's password; on
    // a server, in the operator's session. Opening open polls or closing closed ones changes
    // nothing (the time of the change stays). Returns the state now.
    virtual PollsState setPollsClosed(bool closed) = 0;

    // The voter roll (voter_roll.h), for urna-operator. Each store keeps it where the check-in
    // consults it; a new election keeps it.

    // The roll, each name with whether it has checked in; nothing when no roll is kept.
    virtual std::optional<VoterRoll> readRoll() = 0;
    // Keeps the roll in place of the one kept (nothing: no roll, any name checks in).
    virtual void storeRoll(const std::optional<VoterRoll>& roll) = 0;
    struct VoterLookup {
        bool rollKept = false;
        std::optional<RollVoter> onRoll;  // the roll's voter the name matches, if any
        bool checkedIn = false;           // as the check-in would find it
    };
    virtual VoterLookup lookUpVoter(std::string_view utf8Name) = 0;
};

}  // namespace urna
