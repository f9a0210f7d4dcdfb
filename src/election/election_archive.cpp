#include "election/election_archive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "election/atomic_file.h"
#include "election/catalogue.h"
#include "election/error.h"
#include "election/paths.h"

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
constexpr mode_t kPrivateFolder = 0700;  // the markers carry the voters' names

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

std::string readBytes(const std::string& path, bool& ok) {
    ok = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    ok = got == 0;
    return bytes;
}

std::optional<Journal> readJournal(const std::string& path) {
    bool read = false;
    const std::string bytes = readBytes(path, read);
    if (!read || !bytes.starts_with(std::string(kJournalTitle) + "\n"))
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

// A folder sync makes a rename durable; one that fails is tried again by the next rename's sync.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

Error archiveError(const std::string& what, const std::string& path, int error) {
    return Error(what + " " + path + ": " + std::strerror(error));
}

void makeFolder(const std::string& path, mode_t mode) {
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        throw archiveError("не удалось создать папку", path, errno);
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Renames from/name into the folder to, under a free name (name, name.1, name.2, ...) so that no
// file in the archive is ever replaced, and syncs both folders.
void moveInto(const std::string& from, const std::string& name, const std::string& to) {
    const std::string source = from + name;
    std::string target = to + name;
    for (int n = 1; exists(target); ++n)
        target = to + name + "." + std::to_string(n);
    if (::rename(source.c_str(), target.c_str()) != 0)
        throw archiveError("не удалось перенести " + source + " в", target, errno);
    syncFolder(from);
    syncFolder(to);
}

// Makes archive/<stamp>/ (or the first free stamp-2, stamp-3, ...), empty and private.
std::string makeArchiveFolder(const std::string& kioskFolder, std::string_view stamp) {
    const std::string archive = kioskFolder + std::string(kArchiveFolder);
    makeFolder(archive, kPrivateFolder);
    syncFolder(kioskFolder);
    for (int n = 1;; ++n) {
        const std::string folder =
            archive + std::string(stamp) + (n == 1 ? "" : "-" + std::to_string(n)) + "/";
        if (::mkdir(folder.c_str(), kPrivateFolder) == 0) {
            syncFolder(archive);
            return folder;
        }
        if (errno != EEXIST)
            throw archiveError("не удалось создать папку", folder, errno);
    }
}

void writeJournal(const std::string& folder, const Journal& journal) {
    const std::string path = folder + std::string(kJournalName);
    if (!replaceFileAtomically(path, journalBytes(journal), 0600))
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
}

void copyInto(const std::string& from, const std::string& name, const std::string& to) {
    const std::string source = from + name;
    const std::string target = to + name;
    removeStaleTemporaries(target);  // of a copy killed half-way
    if (exists(target))
        return;  // copied before a kill
    bool read = false;
    const std::string bytes = readBytes(source, read);
    if (!read)
        throw archiveError("не удалось прочитать", source, errno);
    if (!replaceFileAtomically(target, bytes, 0644))
        throw unableToWriteError(target);
}

std::string kioskFolderOf(std::string_view exePath) {
    const std::string folder = ExtractFilePath(exePath);
    return folder.empty() ? "./" : folder;
}

// A move killed while writing its journal leaves the journal's temporary, and a move killed before
// its journal a folder without one. Under the kiosk lock no other move runs, so both are leftovers:
// the temporaries go, and folders left empty by them (rmdir takes no other).
void tidyKilledMoves(const std::string& kioskFolder) {
    const std::string archive = kioskFolder + std::string(kArchiveFolder);
    for (const std::string& name : namesIn(archive)) {
        const std::string journal = archive + name + "/" + std::string(kJournalName);
        removeStaleTemporaries(journal);
        if (!exists(journal))
            ::rmdir((archive + name).c_str());
    }
}

}  // namespace

std::optional<std::string> unfinishedArchiveMove(std::string_view exePath) {
    const std::string archive = kioskFolderOf(exePath) + std::string(kArchiveFolder);
    for (const std::string& name : namesIn(archive)) {
        const std::string folder = archive + name + "/";
        const std::optional<Journal> journal = readJournal(folder + std::string(kJournalName));
        if (journal && !journal->done)
            return folder;
    }
    return std::nullopt;
}

ArchiveMove moveElectionToArchive(std::string_view exePath, bool keepLists,
                                  std::string_view stamp) {
    const std::string kioskFolder = kioskFolderOf(exePath);
    tidyKilledMoves(kioskFolder);
    ArchiveMove move;
    Journal journal;
    if (const auto earlier = unfinishedArchiveMove(exePath)) {
        move.folder = *earlier;
        move.finishedEarlierMove = true;
        journal = *readJournal(move.folder + std::string(kJournalName));
    } else {
        move.folder = makeArchiveFolder(kioskFolder, stamp);
        journal.keepLists = keepLists;
        planPageFiles(exePath, journal);
        writeJournal(move.folder, journal);
    }

    for (const std::string& file : journal.copies) {
        if (exists(kioskFolder + file))
            copyInto(kioskFolder, file, move.folder);
    }
    for (const std::string& file : journal.files) {
        if (exists(kioskFolder + file))
            moveInto(kioskFolder, file, move.folder);
    }
    const std::string voters = kioskFolder + std::string(kVotersFolderName) + "/";
    const std::string archivedVoters = move.folder + std::string(kVotersFolderName) + "/";
    makeFolder(archivedVoters, kPrivateFolder);
    syncFolder(move.folder);
    for (const std::string& name : namesIn(voters))
        moveInto(voters, name, archivedVoters);
    if (!exists(voters)) {
        makeFolder(voters, 0755);
        syncFolder(kioskFolder);
    }

    journal.done = true;
    writeJournal(move.folder, journal);

    for (const std::string& name : namesIn(move.folder)) {
        if (name != kVotersFolderName && name != kJournalName && !name.starts_with("."))
            move.files.push_back(name);
    }
    move.voterEntries = namesIn(archivedVoters).size();
    return move;
}

}  // namespace urna
