#include "folder_store/folder_election_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "base/atomic_file.h"
#include "base/error.h"
#include "folder_store/election_archive.h"
#include "folder_store/kiosk_lock.h"
#include "folder_store/page_files.h"
#include "folder_store/paths.h"
#include "folder_store/polls_file.h"
#include "folder_store/voter_markers.h"

namespace urna {
namespace {

constexpr std::string_view kMarkerExtension = ".txt";

void add(ElectionState& state, Problem::Kind kind, std::string path, std::string message) {
    state.problems.push_back({kind, std::move(path), std::nullopt, 0, std::move(message)});
}

// A file that is there but cannot be read gives defaults to every reader, as if it were missing:
// the committee has to hear of it.
void checkReadable(ElectionState& state, const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno != ENOENT)
        add(state, Problem::Kind::Unreadable, path, "файл не читается: " + path);
}

void checkOwnerWritable(ElectionState& state, const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0) {
        add(state, Problem::Kind::NotWritable, path,
            "владелец не может писать в файл (только для чтения): " + path);
    }
}

// The page files' own checks; the page's counts go to counts.
void readPage(ElectionState& state, std::string_view exePath, ElectionPage page,
              std::array<std::array<TallyRead, kSlotCount>, 6>& counts) {
    const std::string candidates = candidateFilePath(exePath, page);
    const std::string tallies = tallyFilePath(exePath, page);
    for (const std::string& path : {candidates, tallies}) {
        checkReadable(state, path);
        checkOwnerWritable(state, path);
        for (const std::string& temporary : staleTemporaries(path)) {
            add(state, Problem::Kind::LeftoverTemporary, temporary,
                "остался временный файл прерванной записи: " + temporary);
        }
    }
    const PageTallyReads reads = readPageTallies(exePath, page);
    for (const Side side : kSides)
        counts[static_cast<size_t>(postAt(page, side))] = reads[sideIndex(side)];
}

bool isMarkerName(std::string_view name) {
    return name.size() > kMarkerExtension.size() && name.ends_with(kMarkerExtension);
}

void readVoters(ElectionState& state, std::string_view exePath) {
    const std::string folder = votersFolder(exePath);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        add(state, Problem::Kind::VotersFolder, folder,
            "нет папки избирателей " + folder + ": без неё киоск не примет ни одного избирателя");
        return;
    }
    if ((st.st_mode & S_IWUSR) == 0 || ::access(folder.c_str(), W_OK) != 0) {
        add(state, Problem::Kind::VotersFolder, folder,
            "в папку избирателей нельзя писать: " + folder);
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        add(state, Problem::Kind::VotersFolder, folder, "папка избирателей не читается: " + folder);
        return;
    }
    const std::vector<std::string> temporaries = staleMarkerTemporaries(exePath);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + name;
        struct stat entryStat {};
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
        return;
    }
    for (const std::string& temporary : staleTemporaries(path)) {
        add(state, Problem::Kind::LeftoverTemporary, temporary,
            "остался временный файл прерванной записи: " + temporary);
    }
    const unsigned mode = st.st_mode & 07777;
    if (mode != 0600) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "%04o", mode);
        add(state, Problem::Kind::SettingsMode, path,
            "права файла входа оператора " + path + " — " + octal + ", должны быть 0600");
    }
}

ElectionState readElectionState(std::string_view exePath) {
    ElectionState state;
    state.folder = ExtractFilePath(exePath);
    state.kioskRunning = KioskLock(exePath).heldElsewhere();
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
    fillAndCheckPosts(state, lists, counts,
                      [&](PostId post) { return tallyFilePath(exePath, postInfo(post).page); });
    checkSettingsFile(state, exePath);
    readPolls(state, exePath);
    return state;
}

}  // namespace urna
