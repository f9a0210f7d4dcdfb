// The election kept in the kiosk folder: the page files and the voter markers beside the
// executable, and the operator's settings file.
#pragma once

#include <string>

#include "election/election_store.h"
#include "election/file_system.h"

namespace urna {

class FolderElection : public ElectionStore {
public:
    // Keeps the election's files through fileSystem, which must outlive the store.
    explicit FolderElection(std::string exePath, FileSystem& fileSystem = systemFileSystem())
        : m_exePath(std::move(exePath)), m_fileSystem(fileSystem) {}

    // The lists change only through this kiosk's own setup pages: their version is always 0.
    int64_t readCandidates(ElectionPage page, PageCandidates& names) override;
    PageTallyReads readTallies(ElectionPage page) override;
    CheckIn checkIn(std::string_view utf8Name) override;
    // Stores the page's counts whole, so a counted vote survives a crash.
    void countVote(PostId post, int slot, int64_t listsVersion,
                   const PageTallies& counted) override;
    void storeTallies(ElectionPage page, const PageTallies& counts) override;
    void storeLists(ElectionPage page, const std::array<const CandidateList*, 2>& lists,
                    const PageTallies& counts) override;
    bool signInOperator(std::string_view cp1251Login, std::string_view password) override;
    void endOperatorSession() override {}

    // Reads the voters folder for the check-ins' lookups on a worker thread (prepareVoterLookups).
    void prepareVoterLookups();

private:
    std::string m_exePath;
    FileSystem& m_fileSystem;
};

}  // namespace urna
