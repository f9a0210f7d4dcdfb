/*
 * Builds on disk the folders the benchmarks run against: candidate lists, tallies and one marker
 * file per invented voter. electionKiosk hands out one ElectionKiosk per marker count; its
 * constructor fills the voters folder only if the cache holds no finished one, clears the rest and
 * writes the data files anew. Names and votes are computed from indexes alone, so equal counts
 * give equal data. A change to voterName does not reach folders already marked complete.
 */
#include "kiosk_data.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/codec.h"
#include "folder_store/paths.h"
#include "folder_store/voter_markers.h"
#include "support/kiosk_dir.h"

namespace urna::bench {
namespace {

constexpr std::array<const char*, 10> kSurnames{"Иванов",   "Смирнова", "Кузнецов", "Попова",
                                                "Васильев", "Петрова",  "Соколов",  "Ёлкина",
                                                "Морозов",  "Новикова"};
constexpr std::array<const char*, 10> kFirstNames{
    "Пётр", "Анна", "Александр", "Мария", "Иван", "Екатерина", "Лев", "Юлия", "Никита", "Софья"};

}  // namespace

int candidateCount(PostId post) {
    return 4 + static_cast<int>(post);  // 4 to 9: every post has empty slots, none is full
}

std::string candidateName(PostId post, int slot) {
    if (slot > candidateCount(post))
        return std::string(kEmptySlot);
    // The units digit picks the surname and the tens digit the first name. Post 1, slot 3 gives
    // 13: surname 3, first name 1 and the number 5 + 13 % 7 = 11, so "Попова Анна, 11Б" before the
    // conversion from UTF-8.
    const int index = static_cast<int>(post) * 10 + slot;
    return utf8ToCp1251(std::string(kSurnames[index % 10]) + " " + kFirstNames[index / 10 % 10] +
                        ", " + std::to_string(5 + index % 7) + "Б");
}

void writeElectionFiles(const std::string& exePath) {
    for (const ElectionPage page : kPages) {
        std::string candidates;
        std::string tallies;
        for (const PostId post : postsOf(page)) {
            const PostInfo& info = postInfo(post);
            candidates += std::string("[") + info.candidateSectionWritten + "]\r\n";
            tallies += std::string("[") + info.tallySection + "]\r\n";
            for (int slot = 1; slot <= kSlotCount; ++slot) {
                candidates += slotKey(slot) + "=" + candidateName(post, slot) + "\r\n";
                // Votes fall with the slot: 600, 400, 300 and so on by integer division. Empty
                // slots still get a line, with 0.
                const int votes = slot <= candidateCount(post) ? 1200 / (slot + 1) : 0;
                tallies += slotKey(slot) + "=" + std::to_string(votes) + "\r\n";
            }
            candidates += "\r\n";
            tallies += "\r\n";
        }
        test::writeFileBytes(candidateFilePath(exePath, page), candidates);
        test::writeFileBytes(tallyFilePath(exePath, page), tallies);
    }
}

// Surname and first name pairs repeat after 100 indexes, so the index at the end keeps names
// distinct: 123 gives "Попова Александр 123". The index must not be negative.
std::string voterName(int index) {
    return std::string(kSurnames[index % 10]) + " " + kFirstNames[index / 10 % 10] + " " +
           std::to_string(index);
}

namespace {

std::string cacheFolder() {
    // A variable that is set but empty counts as unset and falls through to the next choice.
    if (const char* given = std::getenv("URNA_BENCH_CACHE"); given != nullptr && *given != 0)
        return given;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache != 0)
        return std::string(cache) + "/urna-bench";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/.cache/urna-bench";
}

void writeMarker(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A short write counts as a failure too.
    const bool written = fd >= 0 && ::write(fd, kMarkerContent.data(), kMarkerContent.size()) ==
                                        static_cast<ssize_t>(kMarkerContent.size());
    if (fd >= 0)
        ::close(fd);
    if (!written)
        throw std::runtime_error("cannot write " + path);
}

// The markers of voterName(0) ... voterName(count - 1), written without syncing by a few threads
// at once: a million of them take seconds instead of a minute.
void writeMarkers(const std::string& exePath, int count) {
    // hardware_concurrency may return 0 when the number is unknown; the clamp then still gives one
    // writer.
    const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<std::thread> writers;
    std::atomic<bool> failed = false;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        writers.emplace_back([&, t] {
            try {
                // Each thread takes every threads-th index, so no marker is written twice: with 4
                // threads, thread 1 writes 1, 5, 9 and so on. One failure stops the others at
                // their next step.
                for (int i = t; i < count && !failed; i += threads)
                    writeMarker(*markerPath(exePath, voterName(i)));
            } catch (const std::exception&) {
                // An exception leaving a thread would end the process, so it becomes a flag that
                // is turned back into an exception after the joins.
                failed = true;
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    if (failed)
        throw std::runtime_error("cannot write the markers in " + votersFolder(exePath));
}

}  // namespace

ElectionKiosk::ElectionKiosk(int markerCount) : m_markerCount(markerCount) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(cacheFolder()) / ("kiosk-" + std::to_string(markerCount));
    // Lies beside the folder, not in it, so the sweep below does not remove it.
    const fs::path complete =
        fs::path(cacheFolder()) / ("kiosk-" + std::to_string(markerCount) + ".complete");
    m_folder = folder.string() + "/";
    m_exePath = m_folder + "urna";
    if (!fs::exists(complete)) {
        // Without the completion file the folder may be half filled by a stopped run, so it is
        // rebuilt from nothing. The file is written last, and not at all if writeMarkers throws.
        fs::remove_all(folder);
        fs::create_directories(folder / "voters");
        writeMarkers(m_exePath, markerCount);
        std::ofstream(complete) << markerCount << "\n";
    }
    // What earlier runs left of their own (a run that was stopped) goes.
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() != "voters")
            fs::remove_all(entry.path());
    }
    // Must follow the sweep, which would delete these files.
    writeElectionFiles(m_exePath);
}

const ElectionKiosk& electionKiosk(int markerCount) {
    static std::map<int, std::unique_ptr<ElectionKiosk>> kiosks;
    // A new count inserts a null pointer here. If the constructor throws, it stays null and the
    // next call tries again.
    auto& kiosk = kiosks[markerCount];
    if (!kiosk)
        kiosk = std::make_unique<ElectionKiosk>(markerCount);
    return *kiosk;
}

}  // namespace urna::bench
