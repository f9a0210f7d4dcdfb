// What the kiosk leaves on disk when it is killed at any moment of its writes, and what start-up
// makes of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/codec.h"
#include "base/error.h"
#include "election/catalogue.h"
#include "folder_store/page_files.h"
#include "folder_store/paths.h"
#include "folder_store/voter_markers.h"
#include "support/kiosk_dir.h"

namespace urna {
namespace {

using test::KioskDir;
using test::listFolder;
using test::readFileBytes;
using test::writeFileBytes;

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string fileName(const std::string& path) {
    return ExtractFileName(path);
}

// A voter's temporary and some names that only look like temporaries: start-up, and the read of
// the voters folder after its first idle, remove the leftovers of killed commits of the kiosk's own
// files and nothing else, least of all a marker.
TEST(CrashSafety, StartUpRemovesLeftoverTemporariesOnly) {
    KioskDir kiosk;
    const std::string exe = kiosk.exePath();
    std::vector<std::string> files;
    for (const ElectionPage page : kPages) {
        files.push_back(fileName(candidateFilePath(exe, page)));
        files.push_back(fileName(tallyFilePath(exe, page)));
    }
    files.push_back(fileName(operatorSettingsPath(exe)));
    for (const std::string& name : files) {
        writeFileBytes(kiosk.path(name), "whole");
        writeFileBytes(kiosk.path("." + name + ".tmp-Ab3xYz"), "half");
    }
    const char* const keptInKiosk[] = {".count1.ini.tmp-short", ".count4.ini.tmp-Ab3xYz",
                                       "count1.ini.tmp-Ab3xYz", ".urna.tmp-Ab3xYz"};
    for (const char* name : keptInKiosk)
        writeFileBytes(kiosk.path(name), "someone else's");

    writeFileBytes(kiosk.path("voters/.marker-Ab3xYz.tmp"), "vo");
    writeFileBytes(kiosk.path("voters/.marker-000000.tmp"), "");
    // Markers of voters named ".marker-Ab3xYz", ".marker-Ab3xYz.tmp" and so on.
    const char* const keptInVoters[] = {".marker-Ab3xYz.txt",     ".marker-Ab3xYz.tmp.txt",
                                        ".marker-Ab3xYz.TMP.txt", ".marker-Ab.xYz.tmp",
                                        ".marker-Ab3xYzz.tmp",    "x.marker-Ab3xYz.tmp"};
    for (const char* name : keptInVoters)
        writeFileBytes(kiosk.path("voters/") + name, "voted\r\n");

    const std::string votersBefore = listFolder(kiosk.path("voters"));
    removeStaleTemporariesOfKiosk(exe);
    // Start-up's own clean-up leaves the voters folder unread: its read comes after the first idle.
    EXPECT_EQ(listFolder(kiosk.path("voters")), votersBefore);
    prepareVoterLookups(exe);
    EXPECT_FALSE(voterMarkerExists(exe, "nobody"));  // waits for the read of the folder

    std::set<std::string> expectedKiosk(files.begin(), files.end());
    expectedKiosk.insert(std::begin(keptInKiosk), std::end(keptInKiosk));
    expectedKiosk.insert("voters");
    const std::vector<std::string> inKiosk = namesIn(kiosk.folder());
    EXPECT_EQ(std::set<std::string>(inKiosk.begin(), inKiosk.end()), expectedKiosk);
    for (const std::string& name : files)
        EXPECT_EQ(readFileBytes(kiosk.path(name)), "whole") << name;

    const std::vector<std::string> inVoters = namesIn(kiosk.path("voters"));
    EXPECT_EQ(std::set<std::string>(inVoters.begin(), inVoters.end()),
              std::set<std::string>(std::begin(keptInVoters), std::end(keptInVoters)));

    // Nothing to do, or no voters folder at all, is no error.
    removeStaleTemporariesOfKiosk(exe);
    removeStaleMarkerTemporaries(exe);
    std::filesystem::remove_all(kiosk.path("voters"));
    removeStaleTemporariesOfKiosk(exe);
    removeStaleMarkerTemporaries(exe);
    prepareVoterLookups(exe);
    EXPECT_FALSE(voterMarkerExists(exe, "nobody"));
}

// The version a round's child stores: every count is the version, every name carries it.
PageTallies talliesOf(int version) {
    PageTallies counts{};
    for (auto& list : counts)
        list.fill(version);
    return counts;
}

std::string candidateName(Side side, int slot, int version) {
    return utf8ToCp1251("Кандидат ") + (side == Side::Left ? "L" : "R") + std::to_string(slot) +
           " v" + std::to_string(version);
}

CandidateList candidatesOf(Side side, int version) {
    CandidateList list;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        list[slot - 1] = candidateName(side, slot, version);
    return list;
}

constexpr std::string_view kVoterPrefix = "Ученик ";

std::string voterName(int version) {
    return std::string(kVoterPrefix) + std::to_string(version);
}

// The bytes of one complete version: the left post's section, then the right post's.
std::string versionBytes(ElectionPage page, bool tallies, int version) {
    std::string bytes;
    for (const Side side : kSides) {
        const PostInfo& post = postInfo(postAt(page, side));
        bytes += std::string("[") + (tallies ? post.tallySection : post.candidateSectionWritten) +
                 "]\r\n";
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            bytes += slotKey(slot) + "=" +
                     (tallies ? std::to_string(version) : candidateName(side, slot, version)) +
                     "\r\n";
        }
    }
    return bytes;
}

// The version a tally file holds through the pages' own reader, or nothing when it holds no
// single complete one.
std::optional<int> tallyVersion(const std::string& exe, ElectionPage page) {
    const PageTallyReads reads = readPageTallies(exe, page);
    const TallyRead& first = reads[0][0];
    if (first.kind != TallyRead::Kind::Number)
        return std::nullopt;
    for (const auto& list : reads) {
        for (const TallyRead& read : list) {
            if (read.kind != TallyRead::Kind::Number || read.value != first.value)
                return std::nullopt;
        }
    }
    return first.value;
}

std::optional<int> candidateVersion(const std::string& exe, ElectionPage page) {
    const std::string missing = "\x01missing";
    PageCandidates names;
    for (auto& list : names)
        list.fill(missing);
    readPageCandidates(exe, page, names);
    const std::string& first = names[0][0];
    const size_t at = first.rfind(" v");
    if (first == missing || at == std::string::npos)
        return std::nullopt;
    const int version = std::atoi(first.c_str() + at + 2);
    for (const Side side : kSides) {
        if (names[sideIndex(side)] != candidatesOf(side, version))
            return std::nullopt;
    }
    return version;
}

// The version whose voter a marker file name belongs to, or 0.
int markerVersion(const std::string& name) {
    if (!name.starts_with(kVoterPrefix))
        return 0;
    const int version = std::atoi(name.c_str() + kVoterPrefix.size());
    return name == std::string(kVoterPrefix) + std::to_string(version) + ".txt" ? version : 0;
}

void report(int fd, int version) {
    const std::string line = "committed " + std::to_string(version) + "\n";
    // One short write into a pipe arrives whole or not at all.
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        _exit(3);
}

// Stores version after version of every page's tallies and candidate lists and checks in one new
// voter per version, reporting each version once all of it is on disk, until it is killed.
[[noreturn]] void storeForever(const std::string& exe, int firstVersion, int reportFd) {
    try {
        for (int version = firstVersion;; ++version) {
            for (const ElectionPage page : kPages)
                writePageTallies(exe, page, talliesOf(version));
            for (const ElectionPage page : kPages) {
                const CandidateList left = candidatesOf(Side::Left, version);
                const CandidateList right = candidatesOf(Side::Right, version);
                writePageCandidates(exe, page, {&left, &right});
            }
            writeVoterMarker(exe, voterName(version));
            report(reportFd, version);
        }
    } catch (const Error& error) {
        std::fprintf(stderr, "child: %s\n", error.message().c_str());
    } catch (...) {
    }
    _exit(2);
}

// The highest version the child reported, if any; reads until the killed child's end is closed.
std::optional<int> lastReported(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    std::optional<int> last;
    for (size_t at = text.find("committed "); at != std::string::npos;
         at = text.find("committed ", at + 1)) {
        last = std::atoi(text.c_str() + at + 10);
    }
    return last;
}

// Drains the events of the watch, and returns how many files were written to (a marker's bytes go
// into a file of the voters folder before it has its name, or under a temporary name).
int filesWritten(int watch) {
    alignas(inotify_event) char buffer[16 * 1024];
    int created = 0;
    for (;;) {
        const ssize_t got = read(watch, buffer, sizeof buffer);
        if (got <= 0)
            return created;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_MODIFY)
                ++created;
        }
    }
}

// Waits until the count-th marker write in the watched folder has begun, or for a while at most.
void waitForMarkerWrites(int watch, int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (count > 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 50) > 0)
            count -= filesWritten(watch);
    }
}

unsigned crashSeed() {
    if (const char* given = std::getenv("URNA_CRASH_SEED"))
        return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    return std::random_device{}();
}

// True when the file system of folder makes files without a name, the way markers are written.
bool makesUnnamedFiles(const std::string& folder) {
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// Kills the kiosk's writer at random moments. After every kill each data file holds one complete
// version no older than the last reported one, every marker is absent or whole, every reported
// voter's marker is there, and after the clean-up no temporary is left. A killed marker write
// leaves nothing at all in the voters folder where the file system makes unnamed files.
TEST(CrashSafety, KilledWritesLeaveWholeVersionsAndNoTemporaries) {
    const unsigned seed = crashSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) +
                 " (rerun with URNA_CRASH_SEED=" + std::to_string(seed) + ")");
    std::mt19937 random(seed);
    // One version (seven commits, each with two syncs) takes the child about 15 ms here; a kill
    // falls anywhere in the first two. Every fourth round kills the child instead just as it begins
    // one of its first marker writes, the moment an unsynced marker would be caught half-written.
    std::uniform_int_distribution<int> delayMicroseconds(0, 30000);
    std::uniform_int_distribution<int> markerWrites(1, 3);

    KioskDir kiosk;
    const std::string exe = kiosk.exePath();
    std::set<std::string> dataFiles;
    for (const ElectionPage page : kPages) {
        dataFiles.insert(fileName(candidateFilePath(exe, page)));
        dataFiles.insert(fileName(tallyFilePath(exe, page)));
    }

    std::optional<int> committed;     // the highest version any child reported
    std::vector<int> reportedVoters;  // the versions whose voter has surely checked in
    int nextVersion = 1;
    int roundsWithTemporaries = 0;
    int roundsWithMarkerTemporaries = 0;
    int roundsKilledInMarkerWrite = 0;  // every data file at the newest version, its marker not
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, kiosk.path("voters").c_str(), IN_MODIFY), 0);
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int channel[2];
        ASSERT_EQ(pipe2(channel, O_CLOEXEC), 0);
        const int firstVersion = nextVersion;
        filesWritten(watch);
        const bool atMarker = round % 4 == 3;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(channel[0]);
            storeForever(exe, firstVersion, channel[1]);
        }
        close(channel[1]);
        if (atMarker)
            waitForMarkerWrites(watch, markerWrites(random));
        else
            usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::optional<int> reported = lastReported(channel[0]);
        close(channel[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;
        if (reported) {
            committed = reported;
            for (int version = firstVersion; version <= *reported; ++version)
                reportedVoters.push_back(version);
        }
        // The child may have got one version further than it could report.
        const int newest = reported ? *reported + 1 : firstVersion;
        int filesAtNewest = 0;

        for (const ElectionPage page : kPages) {
            for (const bool tallies : {true, false}) {
                const std::string path =
                    tallies ? tallyFilePath(exe, page) : candidateFilePath(exe, page);
                if (!test::fileExists(path)) {
                    ASSERT_FALSE(committed) << path << " is gone after version " << *committed;
                    continue;
                }
                const std::optional<int> version =
                    tallies ? tallyVersion(exe, page) : candidateVersion(exe, page);
                ASSERT_TRUE(version) << path << " holds no complete version:\n"
                                     << readFileBytes(path);
                ASSERT_EQ(readFileBytes(path), versionBytes(page, tallies, *version)) << path;
                ASSERT_GE(*version, committed.value_or(0)) << path;
                ASSERT_LE(*version, newest) << path;
                nextVersion = std::max(nextVersion, *version + 1);
                filesAtNewest += *version == newest ? 1 : 0;
            }
        }

        for (const std::string& name : namesIn(kiosk.folder())) {
            if (name != "voters" && !dataFiles.contains(name)) {
                ++roundsWithTemporaries;
                break;
            }
        }
        for (const std::string& name : namesIn(kiosk.path("voters"))) {
            if (markerVersion(name) == 0) {
                ++roundsWithMarkerTemporaries;
                break;
            }
        }
        removeStaleTemporariesOfKiosk(exe);
        removeStaleMarkerTemporaries(exe);
        for (const std::string& name : namesIn(kiosk.folder())) {
            ASSERT_TRUE(name == "voters" || dataFiles.contains(name)) << "left behind: " << name;
        }

        std::set<int> markedVersions;
        for (const std::string& name : namesIn(kiosk.path("voters"))) {
            ASSERT_EQ(readFileBytes(kiosk.path("voters/") + name), kMarkerContent)
                << "voters/" << name;
            const int version = markerVersion(name);
            ASSERT_TRUE(version >= 1 && version <= newest) << "left behind: voters/" << name;
            markedVersions.insert(version);
        }
        for (const int version : reportedVoters) {
            ASSERT_TRUE(markedVersions.contains(version))
                << "the marker of reported version " << version << " is missing";
        }
        if (filesAtNewest == static_cast<int>(dataFiles.size()) && !markedVersions.contains(newest))
            ++roundsKilledInMarkerWrite;
    }
    close(watch);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "crash safety: of 300 rounds, %d left temporaries of data files and %d of markers, %d"
        " were killed in a marker write; versions up to %d; %.1f s\n",
        roundsWithTemporaries, roundsWithMarkerTemporaries, roundsKilledInMarkerWrite,
        committed.value_or(0), seconds);
    // A run in which no kill ever fell inside a commit would have shown nothing.
    EXPECT_GT(roundsWithTemporaries, 0);
    EXPECT_GT(roundsKilledInMarkerWrite, 0);
    if (makesUnnamedFiles(kiosk.path("voters")))
        EXPECT_EQ(roundsWithMarkerTemporaries, 0);
    else
        EXPECT_GT(roundsWithMarkerTemporaries, 0);
}

}  // namespace
}  // namespace urna
