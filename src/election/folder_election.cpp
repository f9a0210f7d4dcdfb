/*
 * Keeps the election in files in the kiosk's folder by passing each store call to the page-file,
 * voter-marker or operator-settings functions, along with the same executable path and file
 * system. It holds no names or counts of its own.
 */
#include "election/folder_election.h"

#include "election/operator_settings.h"
#include "election/voter_markers.h"

namespace urna {

int64_t FolderElection::readCandidates(ElectionPage page, PageCandidates& names) {
    readPageCandidates(m_exePath, page, names, m_fileSystem);
    return 0;
}

PageTallyReads FolderElection::readTallies(ElectionPage page) {
    return readPageTallies(m_exePath, page, m_fileSystem);
}

ElectionStore::CheckIn FolderElection::checkIn(std::string_view utf8Name) {
    // Looks before writing because the lookup ignores letter case, while the exclusive creation
    // refuses only a name spelled exactly alike. A refused write raises, so accepted is not
    // returned without a marker.
    if (voterMarkerExists(m_exePath, utf8Name, m_fileSystem))
        return {false, 0};
    writeVoterMarker(m_exePath, utf8Name, m_fileSystem);
    return {true, 0};
}

void FolderElection::countVote(PostId post, int, int64_t, const PageTallies& counted) {
    writePageTallies(m_exePath, postInfo(post).page, counted, m_fileSystem);
}

void FolderElection::storeTallies(ElectionPage page, const PageTallies& counts) {
    writePageTallies(m_exePath, page, counts, m_fileSystem);
}

void FolderElection::storeLists(ElectionPage page, const std::array<const CandidateList*, 2>& lists,
                                const PageTallies& counts) {
    writePageListsWithTallies(m_exePath, page, lists, counts, m_fileSystem);
}

void FolderElection::prepareVoterLookups() {
    // The qualifier reaches the free function; unqualified, the name would find this member, which
    // takes no arguments.
    urna::prepareVoterLookups(m_exePath, m_fileSystem);
}

bool FolderElection::signInOperator(std::string_view cp1251Login, std::string_view password) {
    return operatorSignInMatches(m_exePath, cp1251Login, password, m_fileSystem);
}

}  // namespace urna
