// What the pages ask of the stored election, in one place: read a page's names and counts, check in
// a name, count a vote, store a page's counts at its close, store a page's new lists, and the
// operator's sign-in. Two stores answer it: the kiosk folder (FolderElection, the default) and a
// PostgreSQL server shared by several kiosks; start-up chooses one, once.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "election/catalogue.h"
#include "election/page_files.h"

namespace urna {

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
    // typed: every letter counts, whether or not windows-1251 has it.
    virtual CheckIn checkIn(std::string_view utf8Name) = 0;

    // Counts one vote for the slot (1 to 10) of the post, on a ballot that shows the lists of
    // listsVersion. counted holds the page's counts with this vote, as the ballot page has them.
    // Raises ListsChangedError, counting nothing, when the lists are no longer those.
    virtual void countVote(PostId post, int slot, int64_t listsVersion,
                           const PageTallies& counted) = 0;
    // A ballot page's close: its counts, where they are kept whole.
    virtual void storeTallies(ElectionPage page, const PageTallies& counts) = 0;
    // A setup page's close: the new lists (nullptr: the post keeps its list) stored together with
    // the page's counts, in which the new lists' posts are zero.
    virtual void storeLists(ElectionPage page, const std::array<const CandidateList*, 2>& lists,
                            const PageTallies& counts) = 0;

    // The operator's sign-in (login windows-1251, password UTF-8); while it lasts the store may
    // store lists. endOperatorSession ends it.
    virtual bool signInOperator(std::string_view cp1251Login, std::string_view password) = 0;
    virtual void endOperatorSession() = 0;
};

}  // namespace urna
