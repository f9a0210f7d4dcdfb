// The data layer's costs: a page's files read and written as the pages do it, the voter marker
// test in voters folders of 10 to 100,000 markers, and new-election's move into the archive.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/codec.h"
#include "election/catalogue.h"
#include "folder_store/election_archive.h"
#include "folder_store/page_files.h"
#include "folder_store/paths.h"
#include "folder_store/voter_markers.h"
#include "support/kiosk_dir.h"

namespace urna {
namespace {

using BenchKiosk = test::KioskDir;

std::string pageFileText(ElectionPage page, bool tallies) {
    std::string text;
    for (const Side side : kSides) {
        const PostInfo& post = postInfo(postAt(page, side));
        text += std::string("[") + (tallies ? post.tallySection : post.candidateSectionWritten) +
                "]\r\n";
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            const std::string value =
                tallies ? std::to_string(slot * 37)
                        : utf8ToCp1251("Кандидатова Анастасия ") + std::to_string(slot);
            text += slotKey(slot) + "=" + value + "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

// The results page's activation: 20 names and 20 counts of one page.
void BM_ReadPageFiles(benchmark::State& state) {
    BenchKiosk kiosk;
    test::writeFileBytes(candidateFilePath(kiosk.exePath(), ElectionPage::Page1),
                         pageFileText(ElectionPage::Page1, false));
    test::writeFileBytes(tallyFilePath(kiosk.exePath(), ElectionPage::Page1),
                         pageFileText(ElectionPage::Page1, true));
    PageCandidates names;
    PageTallies counts{};
    for (auto _ : state) {
        readPageCandidates(kiosk.exePath(), ElectionPage::Page1, names);
        applyTalliesUntilInvalid(readPageTallies(kiosk.exePath(), ElectionPage::Page1), counts);
        benchmark::DoNotOptimize(names);
        benchmark::DoNotOptimize(counts);
    }
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_ReadPageFiles)->Unit(benchmark::kMicrosecond);

// A ballot page's close: all 20 counts in one durable commit (synced file and folder).
void BM_WritePageTallies(benchmark::State& state) {
    BenchKiosk kiosk;
    test::writeFileBytes(tallyFilePath(kiosk.exePath(), ElectionPage::Page1),
                         pageFileText(ElectionPage::Page1, true));
    PageTallies counts{};
    for (auto _ : state) {
        ++counts[0][0];
        writePageTallies(kiosk.exePath(), ElectionPage::Page1, counts);
    }
}
BENCHMARK(BM_WritePageTallies)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under every durable commit, in the same folder and of the same size as a tally file:
// a new file written and synced, renamed over the old one, and the folder synced. No parsing, no
// checks; what a store of the tallies costs beyond this is the data layer's own.
void BM_DurableReplaceFloor(benchmark::State& state) {
    BenchKiosk kiosk;
    const std::string text = pageFileText(ElectionPage::Page1, true);
    const std::string path = tallyFilePath(kiosk.exePath(), ElectionPage::Page1);
    const std::string temporary = kiosk.path(".floor.tmp");
    test::writeFileBytes(path, text);
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int folder = ::open(kiosk.folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || folder < 0 ||
            ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 ||
            ::rename(temporary.c_str(), path.c_str()) != 0 || ::fsync(folder) != 0) {
            state.SkipWithError("the replace failed");
            break;
        }
        ::close(folder);
    }
}
BENCHMARK(BM_DurableReplaceFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// Names of varied length, like a school's: surname, first name and a number that keeps them apart.
std::string voterName(int index) {
    static const std::array<const char*, 8> kSurnames{"Иванов",   "Смирнова", "Кузнецов", "Попова",
                                                      "Васильев", "Петрова",  "Соколов",  "Ёлкина"};
    static const std::array<const char*, 8> kFirstNames{"Пётр", "Анна",      "Александр", "Мария",
                                                        "Иван", "Екатерина", "Лев",       "Юлия"};
    return std::string(kSurnames[index % 8]) + " " + kFirstNames[(index / 8) % 8] + " " +
           std::to_string(index);
}

// The name's Latin and Cyrillic letters in upper case (every letter it has is one of those).
std::string upperCase(const std::string& utf8Name) {
    std::string name = utf8ToCp1251(utf8Name);
    for (char& c : name) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || b >= 0xE0)
            c = static_cast<char>(b - 0x20);
        if (b == 0xB8)
            c = static_cast<char>(0xA8);  // ё
    }
    return cp1251ToUtf8(name);
}

// Voters folders are costly to fill, so each size is made once per run.
const BenchKiosk& kioskWithMarkers(int count, std::string (*name)(int)) {
    static std::map<std::pair<int, std::string (*)(int)>, std::unique_ptr<BenchKiosk>> kiosks;
    auto& kiosk = kiosks[{count, name}];
    if (!kiosk) {
        kiosk = std::make_unique<BenchKiosk>();
        for (int i = 0; i < count; ++i) {
            const std::string path = *markerPath(kiosk->exePath(), name(i));
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0 || ::write(fd, kMarkerContent.data(), kMarkerContent.size()) != 7)
                throw std::runtime_error("cannot write " + path);
            ::close(fd);
        }
    }
    return *kiosk;
}

void markerTest(benchmark::State& state, std::string (*name)(int), const std::string& asked,
                bool expected) {
    const BenchKiosk& kiosk = kioskWithMarkers(static_cast<int>(state.range(0)), name);
    for (auto _ : state) {
        if (voterMarkerExists(kiosk.exePath(), asked) != expected) {
            state.SkipWithError("wrong answer");
            break;
        }
    }
}

void BM_MarkerHitExact(benchmark::State& state) {
    markerTest(state, voterName, voterName(static_cast<int>(state.range(0)) / 2), true);
}

void BM_MarkerHitCaseVariant(benchmark::State& state) {
    markerTest(state, voterName, upperCase(voterName(static_cast<int>(state.range(0)) / 2)), true);
}

void BM_MarkerMiss(benchmark::State& state) {
    markerTest(state, voterName, "Новикова Ольга 17", false);
}

// The scan's worst case: every name in the folder is as long as the one asked for.
std::string sameLengthName(int index) {
    std::string number = std::to_string(index);
    return "Избиратель " + std::string(6 - number.size(), '0') + number;
}

void BM_MarkerMissAllSameLength(benchmark::State& state) {
    markerTest(state, sameLengthName, "Избиратель X00000", false);
}

// A lookup that finds the folder unread reads it whole, on the calling thread: what the first
// case-variant question of a run cost before start-up left that read to a worker thread, and what
// it still costs where no worker has read the folder.
void BM_MarkerMissFirstCheck(benchmark::State& state) {
    const BenchKiosk& kiosk = kioskWithMarkers(static_cast<int>(state.range(0)), voterName);
    const BenchKiosk& other = kioskWithMarkers(1, voterName);
    const std::string asked = "Новикова Ольга 17";
    for (auto _ : state) {
        state.PauseTiming();
        voterMarkerExists(other.exePath(), asked);  // the program looks at one folder at a time
        state.ResumeTiming();
        if (voterMarkerExists(kiosk.exePath(), asked)) {
            state.SkipWithError("wrong answer");
            break;
        }
    }
}

// new-election's move of the whole election into the archive, which takes as long for many markers
// as for a few. Each move is undone before the next, untimed: the voters folder goes back whole.
std::string archivedVoterName(int index) {
    return voterName(index);
}

void BM_NewElectionMove(benchmark::State& state) {
    namespace fs = std::filesystem;
    const BenchKiosk& kiosk = kioskWithMarkers(static_cast<int>(state.range(0)), archivedVoterName);
    const fs::path folder = kiosk.folder();
    for (auto _ : state) {
        const ArchiveMove move = moveElectionToArchive(kiosk.exePath(), false, "bench");
        state.PauseTiming();
        if (move.voterEntries != static_cast<size_t>(state.range(0))) {
            state.SkipWithError("markers lost");
            break;
        }
        fs::remove(folder / "voters");
        fs::rename(fs::path(move.folder) / "voters", folder / "voters");
        fs::remove_all(folder / "archive");
        state.ResumeTiming();
    }
}

#define MARKER_COUNTS ->Arg(10)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_MarkerHitExact) MARKER_COUNTS;
BENCHMARK(BM_MarkerHitCaseVariant) MARKER_COUNTS;
BENCHMARK(BM_MarkerMiss) MARKER_COUNTS;
BENCHMARK(BM_MarkerMissAllSameLength) MARKER_COUNTS;
BENCHMARK(BM_MarkerMissFirstCheck) MARKER_COUNTS;
BENCHMARK(BM_NewElectionMove) MARKER_COUNTS->UseRealTime();
#undef MARKER_COUNTS

}  // namespace
}  // namespace urna
