/*
 * Reads the election files of a kiosk folder and gathers what is wrong with them into one
 * ElectionState. The checks append their findings to state.problems and go on, so one bad file
 * does not hide the next. The order in readElectionState matters: the voters are counted before
 * the check for missing counts, which depends on their number, and the lists and counts of every
 * page are read before fillAndCheckPosts brings them together by post. The checks ask the system
 * about the files directly, while the contents come through shared readers such as readPageTallies
 * and readPollsFile.
 */
#include "folder_store/folder_election_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "base/atomic_file.h"
#include "base/codec.h"
#include "base/csv.h"
#include "base/error.h"
#include "base/ini_file.h"
#include "folder_store/election_archive.h"
#include "folder_store/kiosk_lock.h"
#include "folder_store/page_files.h"
#include "folder_store/paths.h"
#include "folder_store/polls_file.h"
#include "folder_store/shared_folder.h"
#include "folder_store/voter_markers.h"

namespace urna {
namespace {

constexpr std::string_view kMarkerExtension = ".txt";

void add(ElectionState& state, Problem::Kind kind, std::string path, std::string message) {
    // The two fields between path and message stay empty, as these problems concern a whole file
    // or folder.
    state.problems.push_back({kind, std::move(path), std::nullopt, 0, std::move(message)});
}

// A file that is there but cannot be read gives defaults to every reader, as if it were missing:
// the committee has to hear of it. Says whether the file can be read.
bool checkReadable(ElectionState& state, const std::string& path) {
    // Opening the file is the test itself, so whatever stops a reader, from permissions to a
    // broken disk path, shows up as it would there.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // A missing file is not reported here: whether that is a loss depends on the file, and the
    // caller decides.
    if (errno != ENOENT)
        add(state, Problem::Kind::Unreadable, path, "файл не читается: " + path);
    return false;
}

void checkOwnerWritable(ElectionState& state, const std::string& path) {
    struct stat st {};
    // The owner's permission bit is looked at rather than access(), which would let root pass. A
    // file at 0444 is reported and one at 0644 is not. When stat fails there is nothing to say
    // about the mode.
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0) {
        add(state, Problem::Kind::NotWritable, path,
            "владелец не может писать в файл (только для чтения): " + path);
    }
}

// The reader passes over these lines without a word: the names or counts in them are lost.
void checkIgnoredLines(ElectionState& state, const std::string& path) {
    using Reason = IgnoredIniLine::Reason;
    for (const IgnoredIniLine& line : IniFile(path).ignoredLines()) {
        const std::string at = path + ", строка " + std::to_string(line.number) + ": ";
        std::string text = line.text;
        // The mark's bytes are cut off before the conversion, which would otherwise show them as
        // stray characters in front of the line.
        if (line.reason == Reason::ByteOrderMark)
            text.erase(0, kUtf8Bom.size());
        const std::string shown = "«" + cp1251ToUtf8(text) + "»";
        std::string message;
        switch (line.reason) {
            case Reason::ByteOrderMark:
                message = "файл начинается с метки порядка байтов UTF-8 (BOM), и строка " + shown +
                          " не читается: сохраните файл в windows-1251 без BOM";
                break;
            case Reason::NotSectionOrKey:
                message = shown + " — не раздел и не ключ: строка не читается";
                break;
            case Reason::OutsideSection:
                message = "ключ " + shown + " стоит до первого раздела и не читается";
                break;
            case Reason::RepeatedSection:
                message = "раздел " + shown + " уже есть выше: ключи этого повтора не читаются";
                break;
            case Reason::RepeatedKey:
                message = "ключ " + shown + " уже есть выше в этом разделе: строка не читается";
                break;
        }
        add(state, Problem::Kind::IgnoredLine, path, at + message);
    }
}

// Whether the page file is a file the readers can take: missing files are told of by the caller,
// as only it knows whether that loses anything.
bool checkPageFile(ElectionState& state, const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    checkOwnerWritable(state, path);
    // This must come before the open below: a folder opens for reading without an error and would
    // pass as readable, and opening a pipe could block.
    if (!S_ISREG(st.st_mode)) {
        add(state, Problem::Kind::NotAFile, path,
            std::string("на месте файла ") + path + " — " +
                (S_ISDIR(st.st_mode) ? "папка" : "не обычный файл") + ": он не читается");
        return false;
    }
    if (!checkReadable(state, path))
        return false;
    // The lines are looked at only once the file is known to open.
    checkIgnoredLines(state, path);
    return true;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    // lstat looks at the name itself, so a link counts as present wherever it points.
    return ::lstat(path.c_str(), &st) == 0;
}

// The page files' own checks; the page's counts go to counts. Every problem is told, whatever the
// others: one unreadable file does not hide the rest.
void readPage(ElectionState& state, std::string_view exePath, ElectionPage page,
              std::array<std::array<TallyRead, kSlotCount>, 6>& counts) {
    const std::string candidates = candidateFilePath(exePath, page);
    const std::string tallies = tallyFilePath(exePath, page);
    // A missing candidates file is a problem at once. A missing tally file is left to
    // checkCountsKept, since before the first voter it loses nothing.
    if (!fileExists(candidates)) {
        add(state, Problem::Kind::FileMissing, candidates,
            "нет файла кандидатов " + candidates + ": имена его постов не заданы");
    }
    // The leftovers are looked for even when the file itself is missing, as an interrupted first
    // write can leave only a temporary.
    for (const std::string& path : {candidates, tallies}) {
        for (const std::string& temporary : staleTemporaries(path)) {
            add(state, Problem::Kind::LeftoverTemporary, temporary,
                "остался временный файл прерванной записи: " + temporary);
        }
    }
    // The result is not needed: the names are read later, for all pages together, by
    // readStoredLists.
    checkPageFile(state, candidates);
    // Without a usable tally file the page's entries in counts stay as the caller made them.
    if (!checkPageFile(state, tallies))
        return;
    try {
        const PageTallyReads reads = readPageTallies(exePath, page);
        // The reads come by side of the page, while counts is indexed by post, so postAt
        // translates each side.
        for (const Side side : kSides)
            counts[static_cast<size_t>(postAt(page, side))] = reads[sideIndex(side)];
    } catch (const Error&) {
        // The file can still fail after the checks above. The error becomes a problem in the list,
        // so the remaining pages are still read.
        add(state, Problem::Kind::Unreadable, tallies, "файл не читается: " + tallies);
    }
}

// The kiosk writes every page's counts when a voter leaves the page: voters without counts mean
// the counts are gone.
void checkCountsKept(ElectionState& state, std::string_view exePath) {
    // In a new election the tally files may not exist yet, and that is no fault while nobody has
    // checked in.
    if (state.voters == 0)
        return;
    for (const ElectionPage page : kPages) {
        const std::string tallies = tallyFilePath(exePath, page);
        if (!fileExists(tallies)) {
            add(state, Problem::Kind::CountsMissing, tallies,
                "нет файла счетов " + tallies + ", а избирателей отметилось " +
                    std::to_string(state.voters) + ": голоса его постов не сохранены");
        }
    }
}

bool isMarkerName(std::string_view name) {
    // The name must be longer than the extension: "a.txt" can be a marker, while ".txt" alone has
    // no voter in it.
    return name.size() > kMarkerExtension.size() && name.ends_with(kMarkerExtension);
}

void readVoters(ElectionState& state, std::string_view exePath) {
    const std::string folder = votersFolder(exePath);
    struct stat st {};
    // stat follows links, so a link to a folder is accepted as the voters folder.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        add(state, Problem::Kind::VotersFolder, folder,
            "нет папки избирателей " + folder + ": без неё киоск не примет ни одного избирателя");
        return;
    }
    // The two tests catch different cases: the mode bit catches a read-only folder even when root
    // runs the check, and access() catches a folder that this user or a read-only file system
    // cannot write. Reading goes on, because the markers can still be counted.
    if ((st.st_mode & S_IWUSR) == 0 || ::access(folder.c_str(), W_OK) != 0) {
        add(state, Problem::Kind::VotersFolder, folder,
            "в папку избирателей нельзя писать: " + folder);
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        add(state, Problem::Kind::VotersFolder, folder, "папка избирателей не читается: " + folder);
        return;
    }
    // The leftovers are listed once, before the loop. They are compared as full paths, so they
    // must be spelled just as folder + name spells them below.
    const std::vector<std::string> temporaries = staleMarkerTemporaries(exePath);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + name;
        struct stat entryStat {};
        // lstat keeps a link from counting as a voter, even one named like a marker that points to
        // a regular file. Each entry ends up in exactly one group: a voter, a leftover temporary,
        // or something that does not belong in the folder.
        if (isMarkerName(name) && ::lstat(path.c_str(), &entryStat) == 0 &&
            S_ISREG(entryStat.st_mode)) {
            ++state.voters;
        } else if (std::find(temporaries.begin(), temporaries.end(), path) != temporaries.end()) {
            add(state, Problem::Kind::LeftoverTemporary, path,
                "остался временный файл прерванной записи: " + path);
        } else {
            add(state, Problem::Kind::NotAMarker, path,
                "в папке избирателей лежит не отметка избирателя: " + path);
        }
    }
    ::closedir(dir);
}

void readPolls(ElectionState& state, std::string_view exePath) {
    const std::string path = pollsFilePath(exePath);
    for (const std::string& temporary : staleTemporaries(path)) {
        add(state, Problem::Kind::LeftoverTemporary, temporary,
            "остался временный файл прерванной записи: " + temporary);
    }
    try {
        // If this throws, state.polls keeps its initial value, and the problem added below tells
        // the reader not to rely on it.
        state.polls = readPollsFile(exePath);
    } catch (const Error& error) {
        add(state, Problem::Kind::Unreadable, path,
            "состояние голосования не читается: " + error.message());
    }
}

}  // namespace

void checkSettingsFile(ElectionState& state, std::string_view exePath) {
    const std::string path = operatorSettingsPath(exePath);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        add(state, Problem::Kind::SettingsMissing, path,
            "вход оператора не задан (нет файла " + path + "): задайте его командой urna-operator");
        // Without the file there is no mode to compare, so the other checks are skipped.
        return;
    }
    for (const std::string& temporary : staleTemporaries(path)) {
        add(state, Problem::Kind::LeftoverTemporary, temporary,
            "остался временный файл прерванной записи: " + temporary);
    }
    // The mask drops the file type and keeps the permission and special bits: 0100644 becomes
    // 0644.
    const unsigned mode = st.st_mode & 07777;
    const unsigned expected = settingsFileMode(ExtractFilePath(path));
    // Any difference is reported, a stricter mode too: where 0600 is expected, both 0644 and 0400
    // are told of.
    if (mode != expected) {
        // Four octal digits and the closing zero take five bytes, so the largest masked mode,
        // 7777, fits.
        char octal[8];
        char expectedOctal[8];
        std::snprintf(octal, sizeof octal, "%04o", mode);
        std::snprintf(expectedOctal, sizeof expectedOctal, "%04o", expected);
        add(state, Problem::Kind::SettingsMode, path,
            "права файла входа оператора " + path + " — " + octal + ", должны быть " +
                expectedOctal);
    }
}

ElectionState readElectionState(std::string_view exePath) {
    ElectionState state;
    state.folder = ExtractFilePath(exePath);
    // The lock object is a temporary. If the lock was free, it is taken and given back within this
    // statement, so the check does not keep a kiosk from starting.
    state.kioskRunning = KioskLock(exePath).heldElsewhere();
    // An unfinished move does not end the reading: the files still in place are checked as usual.
    if (const auto move = unfinishedArchiveMove(exePath)) {
        add(state, Problem::Kind::UnfinishedMove, *move,
            "перенос прошлых выборов в архив " + *move +
                " не закончен: запустите urna-operator new-election ещё раз");
    }
    std::array<std::array<TallyRead, kSlotCount>, 6> counts;
    for (const ElectionPage page : kPages)
        readPage(state, exePath, page, counts);
    const StoredLists lists = readStoredLists(exePath);
    readVoters(state, exePath);
    // This relies on state.voters, which readVoters has just counted. Called earlier, it would see
    // 0 and report nothing.
    checkCountsKept(state, exePath);
    // The two functions tell the shared check which file to name for a post, as the two posts of a
    // page share their files.
    fillAndCheckPosts(
        state, lists, counts,
        [&](PostId post) { return tallyFilePath(exePath, postInfo(post).page); },
        [&](PostId post) { return candidateFilePath(exePath, postInfo(post).page); });
    checkSettingsFile(state, exePath);
    readPolls(state, exePath);
    return state;
}

}  // namespace urna
