// The election kept in the kiosk folder: the page files and the voter markers beside the
// executable, and the operator's settings file. Only the kiosk that holds the folder's lock writes
// them, so the counts it has read or written are the counts: it keeps them in memory.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "base/file_system.h"
#include "election/election_store.h"
#include "folder_store/kiosk_lock.h"

namespace urna {

class FolderElection : public ElectionStore {
public:
    // Keeps the election's files through fileSystem, which must outlive the store.
    explicit FolderElection(std::string exePath, FileSystem& fileSystem = systemFileSystem())
        : m_exePath(std::move(exePath)), m_fileSystem(fileSystem) {}

    // The lists' version counts the lists this store has stored since it was opened; the files
    // keep no version.
    int64_t readCandidates(ElectionPage page, PageCandidates& names) override;
    // The first whole read of a page's counts is the one the store counts on (a stored text that
    // is not a number counts from 0).
    PageTallyReads readTallies(ElectionPage page) override;
    // Reads the polls file first: urna-operator may have closed the polls since the last one.
    CheckIn checkIn(std::string_view utf8Name) override;
    // Stores the page's counts whole with the vote, so a counted vote survives a crash. Refused
    // only for a ballot labelled before its page's lists were last stored.
    Vote castVote(PostId post, int slot, int64_t listsVersion) override;
    void closeBallotPage(ElectionPage page) override;
    int64_t storeLists(ElectionPage page,
                       const std::array<const CandidateList*, 2>& lists) override;
    bool signInOperator(std::string_view cp1251Login, std::string_view password) override;
    void endOperatorSession() override {}
    // Reads the voters folder for the check-ins' lookups on a worker thread.
    void prepareForCheckIns() override;
    // The polls file (polls_file.h), written without the folder's lock, which a running kiosk
    // holds: the file is replaced atomically and read anew each time.
    PollsState readPollsState() override;
    PollsState setPollsClosed(bool closed) override;

    // The verbs of urna-operator, in folder_election_operator.cpp.
    ElectionState readElectionState() override;
    void checkCountsAsResultsRead() override;
    StoredLists readStoredLists() override;
    bool storeListsBeforeVoting(const std::array<const CandidateList*, 6>& lists) override;
    // Moves the election into archive/<stamp>/ in the kiosk folder, or finishes a move cut short.
    NewElection startNewElection(bool keepLists, std::string_view stamp) override;
    std::string newElectionFailedText() const override;
    // Takes the kiosk folder's lock, which a running kiosk holds.
    std::optional<std::string> keepKiosksOff() override;
    std::optional<std::string> newElectionUnfinished() override;
    // No settings file beside the kiosk.
    std::optional<std::string> operatorSignInUnset() override;
    std::string signInRefusedText() const override;
    std::vector<std::string> placeLines(const ElectionState& state) const override;
    std::string checkInsText(int64_t voters) const override;

    // The voter roll, in folder_voter_roll.cpp: the file urnaroll.csv beside the kiosk (UTF-8, as
    // rollCsv writes it), which the check-in reads each time, so a roll stored while the kiosk runs
    // counts from the next name.
    std::optional<VoterRoll> readRoll() override;
    void storeRoll(const std::optional<VoterRoll>& roll) override;
    VoterLookup lookUpVoter(std::string_view utf8Name) override;

private:
    // The roll file's voters, nothing without the file; an unreadable or broken file raises.
    std::optional<VoterRoll> readRollFile();

    // The page's counts, read first when no whole read of them has been made (raising the read's
    // error, or "'%s' is not a valid integer value" once the counts are taken).
    PageTallies& countsOf(ElectionPage page);
    void takeCounts(ElectionPage page, const PageTallyReads& reads);

    std::string m_exePath;
    FileSystem& m_fileSystem;
    std::array<std::optional<PageTallies>, 3> m_counts;
    int64_t m_listsVersion = 0;
    std::array<int64_t, 3> m_pageListsVersion{};  // the version each page's lists were stored at
    std::unique_ptr<KioskLock> m_operatorLock;    // keepKiosksOff's
};

}  // namespace urna
