// A voter's check-in on a disk that fails, in each of the ways a marker is written: an unnamed file
// linked to its name, a named temporary linked to it, or the marker itself filled in place.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "folder_store/folder_election.h"
#include "folder_store/page_files.h"
#include "folder_store/paths.h"
#include "folder_store/voter_markers.h"
#include "support/fault_file_system.h"
#include "support/kiosk_dir.h"

namespace urna {
namespace {

using test::FaultFileSystem;
using test::FileCall;
using test::listFolder;
using test::readFileBytes;

// What the voters folder's file system can do.
struct MarkerWay {
    const char* name;
    bool unnamedFiles;
    bool hardLinks;
};
const MarkerWay kWays[] = {
    {"unnamed file", true, true},
    {"named temporary", false, true},
    {"in place", true, false},
    {"in place, no unnamed files", false, false},
};

void takeAwayWhatIsMissing(FaultFileSystem& disk, const MarkerWay& way) {
    if (!way.unnamedFiles)
        disk.failEveryCall(FileCall::CreateUnnamed, EOPNOTSUPP);
    if (!way.hardLinks)
        disk.failEveryCall(FileCall::Link, EPERM);
}

const std::string kVoter = "Иванов Иван";
const std::string kSameVoter = "ИВАНОВ иван";

class CheckInFaults : public ::testing::Test {
protected:
    std::string markerFile() const { return kiosk.path("voters/Иванов Иван.txt"); }
    std::string voters() const { return listFolder(kiosk.path("voters")); }
    void forgetTheElection() {
        std::filesystem::remove_all(kiosk.path("voters"));
        std::filesystem::create_directory(kiosk.path("voters"));
        std::filesystem::remove(tallyFilePath(kiosk.exePath(), ElectionPage::Page1));
    }

    test::KioskDir kiosk;
};

TEST_F(CheckInFaults, EveryWayLeavesTheWholeMarkerAlone) {
    for (const MarkerWay& way : kWays) {
        SCOPED_TRACE(way.name);
        FaultFileSystem disk;
        takeAwayWhatIsMissing(disk, way);
        FolderElection store(kiosk.exePath(), disk);
        EXPECT_TRUE(store.checkIn(kVoter).accepted);
        EXPECT_EQ(voters(), "Иванов Иван.txt");
        EXPECT_EQ(readFileBytes(markerFile()), "voted\r\n");
        EXPECT_FALSE(store.checkIn(kSameVoter).accepted);
        forgetTheElection();
    }
}

// A check-in that a step of the marker's write refuses raises the error the page shows, leaves
// nothing in the voters folder, and so does not turn away the voter, who has not voted.
TEST_F(CheckInFaults, ARefusedStepLeavesNoMarker) {
    const FileCall steps[] = {FileCall::CreateUnnamed, FileCall::Create, FileCall::Write,
                              FileCall::SyncFile,      FileCall::Link,   FileCall::SyncFolder};
    for (const MarkerWay& way : kWays) {
        std::vector<FileCall> used;
        {
            FaultFileSystem disk;
            takeAwayWhatIsMissing(disk, way);
            FolderElection(kiosk.exePath(), disk).checkIn(kVoter);
            for (const FileCall step : steps) {
                const bool missing = (step == FileCall::CreateUnnamed && !way.unnamedFiles) ||
                                     (step == FileCall::Link && !way.hardLinks);
                if (disk.calls(step) > 0 && !missing)
                    used.push_back(step);
            }
            forgetTheElection();
        }
        for (const FileCall step : used) {
            SCOPED_TRACE(std::string(way.name) + ", " + test::fileCallName(step) + " refused");
            FaultFileSystem disk;
            takeAwayWhatIsMissing(disk, way);
            disk.failCalls(step, EIO);
            FolderElection store(kiosk.exePath(), disk);
            try {
                store.checkIn(kVoter);
                ADD_FAILURE() << "the check-in went on";
            } catch (const Error& error) {
                EXPECT_EQ(error.message(), "Cannot create file \"" +
                                               markerDisplayPath(kiosk.exePath(), kVoter) + "\". " +
                                               std::strerror(EIO));
            }
            EXPECT_EQ(voters(), "");
            EXPECT_TRUE(store.checkIn(kVoter).accepted);
            forgetTheElection();
        }
    }
}

// A voter checks in and votes, and the power fails at any moment of it. Afterwards the marker is
// there whole or not at all, and a voter whose check-in had returned, or whose vote was kept, is
// turned away: nobody votes twice.
TEST_F(CheckInFaults, APowerCutNeverLetsAVoterVoteTwice) {
    for (const MarkerWay& way : kWays) {
        SCOPED_TRACE(way.name);
        // Call after call, until the machine no longer stops: the power then fails once both have
        // returned. (How many calls the lookups take depends on what the case index holds.)
        for (int stop = 1; stop < 1000; ++stop) {
            SCOPED_TRACE("stop at call " + std::to_string(stop));
            FaultFileSystem disk;
            takeAwayWhatIsMissing(disk, way);
            disk.stopAtCall(stop);
            bool checkedIn = false;
            try {
                FolderElection store(kiosk.exePath(), disk);
                checkedIn = store.checkIn(kVoter).accepted;
                store.castVote(PostId::Prezident, 1, 0);
            } catch (const Error&) {
            }
            const bool stopped = disk.stopped();
            disk.cutPowerAndRestart();

            if (test::fileExists(markerFile())) {
                EXPECT_EQ(readFileBytes(markerFile()), "voted\r\n");
            }
            const bool voteKept =
                readPageTallies(kiosk.exePath(), ElectionPage::Page1)[0][0].value == 1;
            takeAwayWhatIsMissing(disk, way);
            const bool turnedAway = !FolderElection(kiosk.exePath(), disk).checkIn(kVoter).accepted;
            if (checkedIn || voteKept) {
                EXPECT_TRUE(turnedAway)
                    << "checked in: " << checkedIn << ", vote kept: " << voteKept;
            }
            removeStaleMarkerTemporaries(kiosk.exePath());
            EXPECT_EQ(voters(), "Иванов Иван.txt");
            forgetTheElection();
            if (!stopped) {
                EXPECT_TRUE(checkedIn && voteKept) << "both returned, and both are durable";
                break;
            }
        }
    }
}

}  // namespace
}  // namespace urna
