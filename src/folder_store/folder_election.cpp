/*
 * Keeps an election in files beside the kiosk's executable and holds each page's counts in memory
 * once they are known. A check-in goes through the polls file, then the roll if there is one, then
 * the voter's marker. A vote goes through the page's counts in memory to its tally file and back.
 * The counter m_listsVersion grows with each page of lists stored and is handed out with candidate
 * reads and check-ins, so castVote can tell a ballot labelled before its page's lists changed.
 */
#include "folder_store/folder_election.h"

#include <ctime>
#include <limits>

#include "base/error.h"
#include "folder_store/operator_settings.h"
#include "folder_store/page_files.h"
#include "folder_store/polls_file.h"
#include "folder_store/voter_markers.h"

namespace urna {
namespace {

size_t pageIndex(ElectionPage page) {
    return static_cast<size_t>(pageNumber(page) - 1);
}

}  // namespace

int64_t FolderElection::readCandidates(ElectionPage page, PageCandidates& names) {
    readPageCandidates(m_exePath, page, names, m_fileSystem);
    return m_listsVersion;
}

PageTallyReads FolderElection::readTallies(ElectionPage page) {
    const PageTallyReads reads = readPageTallies(m_exePath, page, m_fileSystem);
    // A later read is returned as the file gives it but does not replace the counts in memory, to
    // which the votes are added.
    if (!m_counts[pageIndex(page)])
        takeCounts(page, reads);
    return reads;
}

void FolderElection::takeCounts(ElectionPage page, const PageTallyReads& reads) {
    PageTallies& counts = m_counts[pageIndex(page)].emplace();
    for (const Side side : kSides) {
        for (int slot = 1; slot <= kSlotCount; ++slot)
            counts[sideIndex(side)][slot - 1] = reads[sideIndex(side)][slot - 1].value;
    }
}

PageTallies& FolderElection::countsOf(ElectionPage page) {
    std::optional<PageTallies>& counts = m_counts[pageIndex(page)];
    // A read that throws leaves the page without counts, so the next call reads again. A text that
    // is no number throws after takeCounts has filled them, so only this first call fails and the
    // next one returns the counts.
    if (!counts) {
        const PageTallyReads reads = readPageTallies(m_exePath, page, m_fileSystem);
        takeCounts(page, reads);
        for (const auto& post : reads) {
            for (const TallyRead& read : post) {
                if (read.kind == TallyRead::Kind::Invalid)
                    throw invalidIntegerError(read.text);
            }
        }
    }
    return *counts;
}

ElectionStore::CheckIn FolderElection::checkIn(std::string_view utf8Name) {
    // The polls come first: after closing, no roll is read and no marker is written, whoever asks.
    if (readPollsState().closed)
        throw PollsClosedError(kPollsClosedText);
    std::string voter(utf8Name);
    if (const std::optional<VoterRoll> roll = readRollFile()) {
        const RollVoter* onRoll = findOnRoll(*roll, utf8Name);
        if (onRoll == nullptr)
            return {false, m_listsVersion, false};
        voter = onRoll->name;  // one marker for every way of typing the roll's name
    }
    // The marker is the whole record of a check-in, so a name that has one is turned away the
    // second time.
    if (voterMarkerExists(m_exePath, voter, m_fileSystem))
        return {false, m_listsVersion};
    writeVoterMarker(m_exePath, voter, m_fileSystem);
    return {true, m_listsVersion};
}

ElectionStore::Vote FolderElection::castVote(PostId post, int slot, int64_t listsVersion) {
    const ElectionPage page = postInfo(post).page;
    // With the page's lists stored at version 3, a ballot labelled at 2 is refused and one at 3 or
    // later is counted. Lists stored for another page do not matter here.
    if (listsVersion < m_pageListsVersion[pageIndex(page)])
        throw ListsChangedError(kListReadAgainText);
    PageTallies& counts = countsOf(page);
    // The vote is added to a copy, which replaces the counts in memory only after the write: if
    // the write throws, memory still agrees with the last stored counts. The slot is numbered from
    // 1 and its range is not checked here.
    PageTallies counted = counts;
    int32_t& count = counted[sideIndex(postInfo(post).side)][slot - 1];
    if (count == std::numeric_limits<int32_t>::max())
        throw integerOverflowError();
    ++count;
    writePageTallies(m_exePath, page, counted, m_fileSystem);
    counts = counted;
    return {VoteOutcome::Counted, counts[sideIndex(postInfo(post).side)]};
}

void FolderElection::closeBallotPage(ElectionPage page) {
    writePageTallies(m_exePath, page, countsOf(page), m_fileSystem);
}

int64_t FolderElection::storeLists(ElectionPage page,
                                   const std::array<const CandidateList*, 2>& lists) {
    // A null list leaves its side's names and counts alone, while a new list starts its side from
    // 0. Memory and version change only after the files are written, so a throw leaves the old
    // counts and lets ballots already labelled still count.
    PageTallies counts = countsOf(page);
    for (const Side side : kSides) {
        if (lists[sideIndex(side)] != nullptr)
            counts[sideIndex(side)].fill(0);
    }
    writePageListsWithTallies(m_exePath, page, lists, counts, m_fileSystem);
    *m_counts[pageIndex(page)] = counts;
    m_pageListsVersion[pageIndex(page)] = ++m_listsVersion;
    return m_listsVersion;
}

void FolderElection::prepareForCheckIns() {
    prepareVoterLookups(m_exePath, m_fileSystem);
}

bool FolderElection::signInOperator(std::string_view cp1251Login, std::string_view password) {
    return operatorSignInMatches(m_exePath, cp1251Login, password, m_fileSystem);
}

ElectionStore::PollsState FolderElection::readPollsState() {
    return readPollsFile(m_exePath, m_fileSystem);
}

ElectionStore::PollsState FolderElection::setPollsClosed(bool closed) {
    const PollsState now = readPollsState();
    // Asking for the state the polls are already in writes nothing and so keeps the time of the
    // real change.
    if (now.closed == closed)
        return now;
    const PollsState changed{closed, static_cast<int64_t>(std::time(nullptr))};
    writePollsFile(m_exePath, changed, m_fileSystem);
    return changed;
}

}  // namespace urna
