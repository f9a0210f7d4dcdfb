// The voter roll of the election in the kiosk folder.
#include <cerrno>
#include <cstring>

#include "base/atomic_file.h"
#include "base/error.h"
#include "folder_store/folder_election.h"
#include "folder_store/paths.h"
#include "folder_store/voter_markers.h"

namespace urna {

std::optional<VoterRoll> FolderElection::readRollFile() {
    const std::string path = voterRollPath(m_exePath);
    std::string bytes;
    if (!m_fileSystem.readFile(path, bytes)) {
        // Only a missing file means that no roll is kept. Any other failure throws, since taking
        // it for no roll would let names outside the roll check in.
        if (errno == ENOENT)
            return std::nullopt;
        throw cannotOpenFileError(path, std::strerror(errno));
    }
    return readRollCsv(bytes, path);
}

std::optional<VoterRoll> FolderElection::readRoll() {
    std::optional<VoterRoll> roll = readRollFile();
    if (roll) {
        // The roll file's own record is not relied on for this: each voter is looked up among the
        // markers, under the same spelling that checkIn uses.
        for (RollVoter& voter : *roll)
            voter.checkedIn = voterMarkerExists(m_exePath, voter.name, m_fileSystem);
    }
    return roll;
}

void FolderElection::storeRoll(const std::optional<VoterRoll>& roll) {
    const std::string path = voterRollPath(m_exePath);
    if (roll) {
        if (!replaceFileAtomically(path, rollCsv(*roll), kNewFileMode, m_fileSystem))
            throw cannotCreateFileError(path, std::strerror(errno));
        return;
    }
    // An empty roll argument removes the file. One that is already gone counts as removed, so the
    // call can be repeated.
    if (!m_fileSystem.remove(path) && errno != ENOENT)
        throw Error("Не удалось удалить " + path + ": " + std::strerror(errno));
    // The removal is an entry in the folder, so the folder is synced for it to survive a power
    // loss.
    m_fileSystem.syncFolder(ExtractFilePath(path));
}

ElectionStore::VoterLookup FolderElection::lookUpVoter(std::string_view utf8Name) {
    VoterLookup lookup;
    std::string voter(utf8Name);
    // The name is resolved as in checkIn, so both find the same marker, but the polls are not
    // asked and nothing is written.
    if (const std::optional<VoterRoll> roll = readRollFile()) {
        lookup.rollKept = true;
        const RollVoter* onRoll = findOnRoll(*roll, utf8Name);
        if (onRoll == nullptr)
            return lookup;
        lookup.onRoll = *onRoll;
        voter = onRoll->name;
    }
    lookup.checkedIn = voterMarkerExists(m_exePath, voter, m_fileSystem);
    return lookup;
}

}  // namespace urna
