// The folder store on a disk that fails: a step of a commit that the disk refuses, and a power cut
// at any moment of a commit, torn writes included.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "base/error.h"
#include "election/catalogue.h"
#include "folder_store/folder_election.h"
#include "folder_store/page_files.h"
#include "folder_store/paths.h"
#include "support/fault_file_system.h"
#include "support/kiosk_dir.h"

namespace urna {
namespace {

using test::FaultFileSystem;
using test::FileCall;
using test::listFolder;
using test::readFileBytes;

CandidateList namesOf(const std::string& prefix) {
    CandidateList names;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        names[slot - 1] = prefix + " " + std::to_string(slot);
    return names;
}

PageTallies countsOf(int32_t first) {
    PageTallies counts{};
    for (auto& list : counts) {
        for (int slot = 1; slot <= kSlotCount; ++slot)
            list[slot - 1] = first + slot;
    }
    return counts;
}

// What one of page 1's stores does to its two files.
struct Store {
    const char* name;
    std::function<void(ElectionStore&)> run;
};

const PageTallies kOldCounts = countsOf(100);
const CandidateList kOldPresidents = namesOf("Old president");
const CandidateList kOldMinisters = namesOf("Old minister");
const CandidateList kNewPresidents = namesOf("New president");

PageTallies countsWithAVote() {
    PageTallies counts = kOldCounts;
    ++counts[0][1];
    return counts;
}

// The vote comes after the ballot page's creation has read the page's counts.
const Store kVote{"vote", [](ElectionStore& store) {
                      store.readTallies(ElectionPage::Page1);
                      EXPECT_EQ(store.castVote(PostId::Prezident, 2, 0).counts,
                                countsWithAVote()[0]);
                  }};
const Store kNewList{"new list", [](ElectionStore& store) {
                         store.storeLists(ElectionPage::Page1, {&kNewPresidents, nullptr});
                     }};

class FolderStoreFaults : public ::testing::Test {
protected:
    void SetUp() override { putOldElection(); }

    // Page 1 with its lists and counts, as an earlier store left them.
    void putOldElection() {
        writePageListsWithTallies(kiosk.exePath(), ElectionPage::Page1,
                                  {&kOldPresidents, &kOldMinisters}, kOldCounts);
    }

    std::string tallyPath() const { return tallyFilePath(kiosk.exePath(), ElectionPage::Page1); }
    std::string candidatePath() const {
        return candidateFilePath(kiosk.exePath(), ElectionPage::Page1);
    }
    // The bytes of the tally file and the candidate file.
    std::pair<std::string, std::string> files() const {
        return {readFileBytes(tallyPath()), readFileBytes(candidatePath())};
    }

    // The files after store has run on the real disk; the old election is put back.
    std::pair<std::string, std::string> filesAfter(const Store& store) {
        FolderElection folder(kiosk.exePath());
        store.run(folder);
        const auto after = files();
        putOldElection();
        return after;
    }

    test::KioskDir kiosk;
};

// A refused step of a commit raises the error the page shows and leaves both files as they were,
// with no temporary beside them.
TEST_F(FolderStoreFaults, ARefusedStepChangesNoFileAndLeavesNoTemporary) {
    struct Case {
        const Store& store;
        FileCall call;
        int nth;
        int error;
        bool candidateFileNamed;  // else the tally file
    };
    const Case cases[] = {
        {kVote, FileCall::Read, 2, EIO, false},
        {kVote, FileCall::Create, 1, ENOSPC, false},
        {kVote, FileCall::Write, 1, ENOSPC, false},
        {kVote, FileCall::SetMode, 1, EPERM, false},
        {kVote, FileCall::SyncFile, 1, EIO, false},
        {kVote, FileCall::Rename, 1, EIO, false},
        // The new names' file is refused after the counts' file is ready beside its file.
        {kNewList, FileCall::Create, 2, ENOSPC, true},
        {kNewList, FileCall::Write, 2, ENOSPC, true},
        {kNewList, FileCall::SyncFile, 2, EIO, true},
    };
    const auto before = files();
    const std::string folderBefore = listFolder(kiosk.folder());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.store.name) + ", " + test::fileCallName(c.call) + " #" +
                     std::to_string(c.nth) + ": " + std::strerror(c.error));
        FaultFileSystem disk;
        disk.failCalls(c.call, c.error, c.nth);
        FolderElection store(kiosk.exePath(), disk);
        try {
            c.store.run(store);
            ADD_FAILURE() << "the store went on";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), "Unable to write to " +
                                           (c.candidateFileNamed ? candidatePath() : tallyPath()));
        }
        EXPECT_EQ(files(), before);
        EXPECT_EQ(listFolder(kiosk.folder()), folderBefore);
    }
}

// Where the machine stops, or a write is torn, and the power then fails.
struct Stop {
    int call = 0;  // of any kind, counted from the store's start
    int tornWrite = 0;
    size_t kept = 0;
};

std::string stopName(const Stop& stop) {
    if (stop.tornWrite > 0)
        return "write " + std::to_string(stop.tornWrite) + " torn after " +
               std::to_string(stop.kept) + " bytes";
    return stop.call > 0 ? "stop at call " + std::to_string(stop.call) : "no stop";
}

// A power cut at any moment of a store leaves each file old or new, never half, and never the new
// names with the old counts (the counts go first); after a store that has returned it leaves the
// new ones. What killed commits leave beside the files is the start-up's clean-up's to remove.
TEST_F(FolderStoreFaults, APowerCutLeavesTheOldOrTheNewStoreNeverHalf) {
    for (const Store* store : {&kVote, &kNewList}) {
        SCOPED_TRACE(store->name);
        const auto before = files();
        const auto after = filesAfter(*store);
        ASSERT_NE(before.first, after.first);
        int calls = 0;
        int writes = 0;
        {
            FaultFileSystem disk;
            FolderElection folder(kiosk.exePath(), disk);
            store->run(folder);
            calls = disk.calls();
            writes = disk.calls(FileCall::Write);
            putOldElection();
        }
        std::vector<Stop> stops{Stop{}};
        for (int call = 1; call <= calls; ++call)
            stops.push_back({call, 0, 0});
        for (int write = 1; write <= writes; ++write) {
            for (const size_t kept : {size_t{0}, size_t{1}, before.first.size() / 2})
                stops.push_back({0, write, kept});
        }
        const std::set<std::pair<std::string, std::string>> allowed = {
            before, {after.first, before.second}, after};

        for (const Stop& stop : stops) {
            SCOPED_TRACE(stopName(stop));
            FaultFileSystem disk;
            if (stop.call > 0)
                disk.stopAtCall(stop.call);
            if (stop.tornWrite > 0)
                disk.tearWriteAt(stop.tornWrite, stop.kept);
            FolderElection folder(kiosk.exePath(), disk);
            try {
                store->run(folder);
            } catch (const Error&) {
            }
            EXPECT_EQ(disk.stopped(), stop.call > 0 || stop.tornWrite > 0);
            disk.cutPowerAndRestart();

            const auto left = files();
            EXPECT_TRUE(allowed.contains(left)) << "counts:\n"
                                                << left.first << "names:\n"
                                                << left.second;
            if (stop.call == 0 && stop.tornWrite == 0) {
                EXPECT_EQ(left, after) << "a store that returned is durable";
            }
            removeStaleTemporariesOfKiosk(kiosk.exePath());
            EXPECT_EQ(listFolder(kiosk.folder()), "urnacount1.ini urnakandidat1.ini voters");
            putOldElection();
        }
    }
}

}  // namespace
}  // namespace urna
