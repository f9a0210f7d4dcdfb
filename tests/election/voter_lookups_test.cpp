// The voters folder read on a worker thread after start-up: check-ins that come before that read is
// done, markers another process writes meanwhile, and the index kept current afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "base/error.h"
#include "election/catalogue.h"
#include "folder_store/folder_case_index.h"
#include "folder_store/page_files.h"
#include "folder_store/voter_markers.h"
#include "support/kiosk_dir.h"
#include "support/kiosk_process.h"

namespace urna {
namespace {

namespace fs = std::filesystem;
using test::KioskDir;
using test::writeFileBytes;

// Enough markers that reading them takes the worker a while (milliseconds, not microseconds).
constexpr int kMarkers = 30000;

void fillVoters(const KioskDir& kiosk, int count) {
    for (int i = 0; i < count; ++i)
        writeFileBytes(kiosk.path("voters/Voter " + std::to_string(i) + ".txt"), "voted\r\n");
}

bool refusedAsTaken(const KioskDir& kiosk, const std::string& name) {
    try {
        writeVoterMarker(kiosk.exePath(), name);
    } catch (const Error& error) {
        return error.message().ends_with("File exists");
    }
    return false;
}

// Check-ins during the read: what was there before, what is written now and what is asked in
// another letter case all come out as they would with the folder read.
TEST(VoterLookups, CheckInsWhileTheFolderIsBeingRead) {
    KioskDir kiosk;
    fillVoters(kiosk, kMarkers);
    const std::string& exe = kiosk.exePath();

    prepareVoterLookups(exe);
    ASSERT_TRUE(folderIndexBeingBuilt());
    EXPECT_TRUE(voterMarkerExists(exe, "Voter 17"));  // the exact name needs no read
    writeVoterMarker(exe, "Ivanov Petr");
    EXPECT_TRUE(refusedAsTaken(kiosk, "Ivanov Petr"));
    EXPECT_TRUE(voterMarkerExists(exe, "IVANOV PETR"));  // waits for the read
    EXPECT_FALSE(folderIndexBeingBuilt());
    EXPECT_TRUE(voterMarkerExists(exe, "voter 29999"));
    EXPECT_FALSE(voterMarkerExists(exe, "voter 30000"));
    EXPECT_FALSE(voterMarkerExists(exe, "Petrov Ivan"));

    // Once read, asking again does not read the folder again, and the index stays small.
    prepareVoterLookups(exe);
    EXPECT_FALSE(folderIndexBeingBuilt());
    const FolderIndexSize size = folderIndexSize();
    EXPECT_EQ(size.names, static_cast<size_t>(kMarkers + 1));
}

// Another process writes markers while the worker reads the folder: each of them is found in any
// letter case once the read is done, whether the read saw it or its notice came after.
TEST(VoterLookups, MarkersOfAnotherProcessDuringTheRead) {
    KioskDir kiosk;
    fillVoters(kiosk, kMarkers);
    const std::string& exe = kiosk.exePath();
    constexpr int kWritten = 300;

    prepareVoterLookups(exe);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            for (int i = 0; i < kWritten; ++i)
                writeVoterMarker(exe, "Other " + std::to_string(i));
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int i = 0; i < kWritten; ++i)
        ASSERT_TRUE(voterMarkerExists(exe, "OTHER " + std::to_string(i))) << i;
    EXPECT_FALSE(voterMarkerExists(exe, "OTHER " + std::to_string(kWritten)));
}

// Thousands of markers added and removed by hand after the read: the index takes each change.
TEST(VoterLookups, ManyChangesAfterTheRead) {
    KioskDir kiosk;
    const std::string& exe = kiosk.exePath();
    fillVoters(kiosk, 100);
    prepareVoterLookups(exe);
    EXPECT_FALSE(voterMarkerExists(exe, "Nobody"));

    for (int i = 100; i < 6000; ++i)
        writeFileBytes(kiosk.path("voters/Voter " + std::to_string(i) + ".txt"), "voted\r\n");
    EXPECT_TRUE(voterMarkerExists(exe, "VOTER 5999"));
    for (int i = 0; i < 4000; ++i)
        fs::remove(kiosk.path("voters/Voter " + std::to_string(i) + ".txt"));
    fs::rename(kiosk.path("voters/Voter 4000.txt"), kiosk.path("voters/VOTER 4000 B.txt"));

    for (const int i : {0, 99, 100, 3999})
        EXPECT_FALSE(voterMarkerExists(exe, "voter " + std::to_string(i))) << i;
    for (const int i : {4001, 4500, 5999})
        EXPECT_TRUE(voterMarkerExists(exe, "voter " + std::to_string(i))) << i;
    EXPECT_FALSE(voterMarkerExists(exe, "voter 4000"));
    EXPECT_TRUE(voterMarkerExists(exe, "Voter 4000 b"));
    EXPECT_EQ(folderIndexSize().names, static_cast<size_t>(2000));
}

// The real program, started on a folder where a marker write of an older kind was cut short: once
// its main window is up it reads the voters folder, under its lock, and the leftover goes while
// the markers, one of them named like a temporary, stay.
TEST(VoterLookups, TheRunningKioskRemovesLeftoversAfterItsStart) {
    KioskDir kiosk;
    for (const ElectionPage page : kPages)
        writePageTallies(kiosk.exePath(), page, PageTallies{});  // start-up shows no error box
    fillVoters(kiosk, 100);
    writeFileBytes(kiosk.path("voters/.marker-Ab3xYz.tmp"), "vo");
    writeFileBytes(kiosk.path("voters/.marker-Ab3xYz.txt"), "voted\r\n");

    test::KioskProcess running(kiosk);
    ASSERT_TRUE(running.waitUntilLocked());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fs::exists(kiosk.path("voters/.marker-Ab3xYz.tmp")) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(fs::exists(kiosk.path("voters/.marker-Ab3xYz.tmp")));
    EXPECT_TRUE(fs::exists(kiosk.path("voters/.marker-Ab3xYz.txt")));
    EXPECT_TRUE(fs::exists(kiosk.path("voters/Voter 99.txt")));
    const int status = running.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace urna
