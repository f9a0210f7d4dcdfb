#include "folder_store/election_archive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/atomic_file.h"
#include "base/error.h"
#include "election/catalogue.h"
#include "folder_store/paths.h"
#include "folder_store/polls_file.h"

namespace urna {
namespace {

constexpr std::string_view kArchiveFolder = "archive/";
// The journal is also the archive's record of what moved.
constexpr std::string_view kJournalName = "move.txt";
constexpr std::string_view kJournalTitle = "urna new-election";
constexpr std::string_view kStateMoving = "state=moving";
constexpr std::string_view kStateDone = "state=done";
constexpr std::string_view kKeepLists = "keep-lists=yes";
constexpr std::string_view kFilePrefix = "file=";
constexpr std::string_view kCopyPrefix = "copy=";
constexpr unsigned kPrivateFolder = 0700;  // the markers carry the voters' names
// The new voters folder's bits, less the umask, as for a new file (kNewFileMode).
constexpr unsigned kNewFolderMode = 0777;

struct Journal {
    bool done = false;
    bool keepLists = false;
    std::vector<std::string> files;   // names in the kiosk folder, to move
    std::vector<std::string> copies;  // names in the kiosk folder, to copy (the kept lists)
};

std::string journalBytes(const Journal& journal) {
    std::string bytes = std::string(kJournalTitle) + "\n";
    bytes += std::string(journal.done ? kStateDone : kStateMoving) + "\n";
    bytes += journal.keepLists ? "keep-lists=yes\n" : "keep-lists=no\n";
    for (const std::string& file : journal.files)
        bytes += std::string(kFilePrefix) + file + "\n";
    for (const std::string& file : journal.copies)
        bytes += std::string(kCopyPrefix) + file + "\n";
    return bytes;
}

// The file name of a journal line "prefix=NAME"; a name never leaves its folder.
std::optional<std::string> fileNamed(std::string_view line, std::string_view prefix) {
    if (!line.starts_with(prefix) || line.size() == prefix.size() ||
        line.find('/') != std::string_view::npos)
        return std::nullopt;
    return std::string(line.substr(prefix.size()));
}

std::optional<Journal> readJournal(FileSystem& fileSystem, const std::string& path) {
    std::string bytes;
    if (!fileSystem.readFile(path, bytes) || !bytes.starts_with(std::string(kJournalTitle) + "\n"))
        return std::nullopt;
    Journal journal;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string_view line = std::string_view(bytes).substr(at, end - at);
        at = end + 1;
        if (line == kStateDone)
            journal.done = true;
        else if (line == kKeepLists)
            journal.keepLists = true;
        else if (const auto name = fileNamed(line, kFilePrefix))
            journal.files.push_back(*name);
        else if (const auto copy = fileNamed(line, kCopyPrefix))
            journal.copies.push_back(*copy);
    }
    return journal;
}

bool exists(FileSystem& fileSystem, const std::string& path) {
    return fileSystem.linkStatus(path).has_value();
}

Error archiveError(const std::string& what, const std::string& path, int error) {
    return Error(what + " " + path + ": " + std::strerror(error));
}

void makeFolder(FileSystem& fileSystem, const std::string& path, unsigned mode) {
    if (!fileSystem.makeFolder(path, mode) && errno != EEXIST)
        throw archiveError("не удалось создать папку", path, errno);
}

std::vector<std::string> namesIn(FileSystem& fileSystem, const std::string& folder) {
    std::vector<std::string> names;
    fileSystem.listFolder(folder, [&](std::string_view name) {
        names.emplace_back(name);
        return true;
    });
    std::sort(names.begin(), names.end());
    return names;
}

// Renames from/name into the folder to, under a free name (name, name.1, name.2, ...) so that no
// file in the archive is ever replaced, and syncs both folders. A folder sync makes a rename
// durable; one that fails is tried again by the next rename's sync.
void moveInto(FileSystem& fileSystem, const std::string& from, const std::string& name,
              const std::string& to) {
    const std::string source = from + name;
    std::string target = to + name;
    for (int n = 1; exists(fileSystem, target); ++n)
        target = to + name + "." + std::to_string(n);
    if (!fileSystem.rename(source, target))
        throw archiveError("не удалось перенести " + source + " в", target, errno);
    fileSystem.syncFolder(from);
    fileSystem.syncFolder(to);
}

// The voters folder goes whole, by one rename, so the move takes no longer for many markers than
// for a few; a new one is made in its place afterwards. An archive that already has a voters folder
// is one whose move was cut short after that rename (the kiosk's new folder is then empty) or one
// begun by a version that moved marker by marker: what is left in the kiosk's folder follows it
// one by one.
void moveVotersFolder(FileSystem& fileSystem, const std::string& kioskFolder,
                      const std::string& archive) {
    const std::string voters = kioskFolder + std::string(kVotersFolderName) + "/";
    const std::string archivedVoters = archive + std::string(kVotersFolderName) + "/";
    if (!exists(fileSystem, archivedVoters)) {
        if (exists(fileSystem, voters)) {
            moveInto(fileSystem, kioskFolder, std::string(kVotersFolderName), archive);
            return;
        }
        makeFolder(fileSystem, archivedVoters, kPrivateFolder);
        fileSystem.syncFolder(archive);
        return;
    }
    for (const std::string& name : namesIn(fileSystem, voters))
        moveInto(fileSystem, voters, name, archivedVoters);
}

// Makes archive/<stamp>/ (or the first free stamp-2, stamp-3, ...), empty and private.
std::string makeArchiveFolder(FileSystem& fileSystem, const std::string& kioskFolder,
                              std::string_view stamp) {
    const std::string archive = kioskFolder + std::string(kArchiveFolder);
    makeFolder(fileSystem, archive, kPrivateFolder);
    fileSystem.syncFolder(kioskFolder);
    for (int n = 1;; ++n) {
        const std::string folder =
            archive + std::string(stamp) + (n == 1 ? "" : "-" + std::to_string(n)) + "/";
        if (fileSystem.makeFolder(folder, kPrivateFolder)) {
            fileSystem.syncFolder(archive);
            return folder;
        }
        if (errno != EEXIST)
            throw archiveError("не удалось создать папку", folder, errno);
    }
}

void writeJournal(FileSystem& fileSystem, const std::string& folder, const Journal& journal) {
    const std::string path = folder + std::string(kJournalName);
    if (!replaceFileAtomically(path, journalBytes(journal), 0600, fileSystem))
        throw unableToWriteError(path);
}

// The tally files move; the candidate files move too, or with keepLists are copied, so that the
// archive always holds the names its counts belong to.
void planPageFiles(std::string_view exePath, Journal& journal) {
    for (const ElectionPage page : kPages)
        journal.files.push_back(ExtractFileName(tallyFilePath(exePath, page)));
    for (const ElectionPage page : kPages) {
        (journal.keepLists ? journal.copies : journal.files)
            .push_back(ExtractFileName(candidateFilePath(exePath, page)));
    }
    // The archive keeps the time of its close; the new election starts with the polls open.
    journal.files.push_back(ExtractFileName(pollsFilePath(exePath)));
}

void copyInto(FileSystem& fileSystem, const std::string& from, const std::string& name,
              const std::string& to) {
    const std::string source = from + name;
    const std::string target = to + name;
    removeStaleTemporaries(target, fileSystem);  // of a copy killed half-way
    if (exists(fileSystem, target))
        return;  // copied before a kill
    std::string bytes;
    if (!fileSystem.readFile(source, bytes))
        throw archiveError("не удалось прочитать", source, errno);
    if (!replaceFileAtomically(target, bytes, kNewFileMode, fileSystem))
        throw unableToWriteError(target);
}

std::string kioskFolderOf(std::string_view exePath) {
    const std::string folder = ExtractFilePath(exePath);
    return folder.empty() ? "./" : folder;
}

// A move killed while writing its journal leaves the journal's temporary, and a move killed before
// its journal a folder without one. Under the kiosk lock no other move runs, so both are leftovers:
// the temporaries go, and folders left empty by them (rmdir takes no other).
void tidyKilledMoves(FileSystem& fileSystem, const std::string& kioskFolder) {
    const std::string archive = kioskFolder + std::string(kArchiveFolder);
    for (const std::string& name : namesIn(fileSystem, archive)) {
        const std::string journal = archive + name + "/" + std::string(kJournalName);
        removeStaleTemporaries(journal, fileSystem);
        if (!exists(fileSystem, journal))
            fileSystem.removeFolder(archive + name);
    }
}

}  // namespace

std::optional<std::string> unfinishedArchiveMove(std::string_view exePath, FileSystem& fileSystem) {
    const std::string archive = kioskFolderOf(exePath) + std::string(kArchiveFolder);
    for (const std::string& name : namesIn(fileSystem, archive)) {
        const std::string folder = archive + name + "/";
        const std::optional<Journal> journal =
            readJournal(fileSystem, folder + std::string(kJournalName));
        if (journal && !journal->done)
            return folder;
    }
    return std::nullopt;
}

ArchiveMove moveElectionToArchive(std::string_view exePath, bool keepLists, std::string_view stamp,
                                  FileSystem& fileSystem) {
    const std::string kioskFolder = kioskFolderOf(exePath);
    tidyKilledMoves(fileSystem, kioskFolder);
    ArchiveMove move;
    Journal journal;
    if (const auto earlier = unfinishedArchiveMove(exePath, fileSystem)) {
        move.folder = *earlier;
        move.finishedEarlierMove = true;
        journal = *readJournal(fileSystem, move.folder + std::string(kJournalName));
    } else {
        move.folder = makeArchiveFolder(fileSystem, kioskFolder, stamp);
        journal.keepLists = keepLists;
        planPageFiles(exePath, journal);
        writeJournal(fileSystem, move.folder, journal);
    }

    for (const std::string& file : journal.copies) {
        if (exists(fileSystem, kioskFolder + file))
            copyInto(fileSystem, kioskFolder, file, move.folder);
    }
    for (const std::string& file : journal.files) {
        if (exists(fileSystem, kioskFolder + file))
            moveInto(fileSystem, kioskFolder, file, move.folder);
    }
    const std::string voters = kioskFolder + std::string(kVotersFolderName) + "/";
    const std::string archivedVoters = move.folder + std::string(kVotersFolderName) + "/";
    moveVotersFolder(fileSystem, kioskFolder, move.folder);
    if (!exists(fileSystem, voters)) {
        makeFolder(fileSystem, voters, kNewFolderMode);
        fileSystem.syncFolder(kioskFolder);
    }

    journal.done = true;
    writeJournal(fileSystem, move.folder, journal);

    for (const std::string& name : namesIn(fileSystem, move.folder)) {
        if (name != kVotersFolderName && name != kJournalName && !name.starts_with("."))
            move.files.push_back(name);
    }
    fileSystem.listFolder(archivedVoters, [&move](std::string_view) {
        ++move.voterEntries;
        return true;
    });
    return move;
}

}  // namespace urna
