/*
 * Exercises the atomic replacement of a file on a real folder, checking the bytes, the permission
 * bits, errno and the folder's listing after a commit, a refusal or a failure. The listing is what
 * shows a temporary left behind. The last test goes through IniFile: a forked child commits
 * numbered versions until it is killed, and the parent compares the file with the version it
 * claims to hold.
 */
#include "base/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>

#include "base/ini_file.h"
#include "support/kiosk_dir.h"
#include "support/umask_scope.h"

namespace urna {
namespace {

using test::fileExists;
using test::KioskDir;
using test::listFolder;
using test::readFileBytes;
using test::writeFileBytes;

// The mask drops the file type bits, so the result compares directly with a chmod value. A failed
// stat is reported and gives 0.
mode_t permissionBits(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// 0666 less 027 leaves 0640.
TEST(AtomicFile, NewFileGetsTheModeLessTheUmask) {
    KioskDir dir(false);
    const test::UmaskScope mask(027);
    ASSERT_TRUE(replaceFileAtomically(dir.path("f.ini"), "abc\r\n", 0666));
    EXPECT_EQ(readFileBytes(dir.path("f.ini")), "abc\r\n");
    EXPECT_EQ(permissionBits(dir.path("f.ini")), 0640u);
    EXPECT_EQ(listFolder(dir.folder()), "f.ini");
}

TEST(AtomicFile, ReplacementKeepsThePermissionBits) {
    KioskDir dir(false);
    const std::string path = dir.path("f.ini");
    writeFileBytes(path, "old content that is longer");
    // 0620 differs from the 0644 passed below, so finding it afterwards shows that the bits came
    // from the old file and not from the argument.
    ASSERT_EQ(chmod(path.c_str(), 0620), 0);
    ASSERT_TRUE(replaceFileAtomically(path, "new", 0644));
    EXPECT_EQ(readFileBytes(path), "new");
    EXPECT_EQ(permissionBits(path), 0620u);
    ASSERT_TRUE(replaceFileAtomically(path, "", 0644));
    EXPECT_EQ(readFileBytes(path), "");
    // A missing file also reads as empty bytes, so only this line tells an emptied file from a
    // deleted one.
    EXPECT_TRUE(fileExists(path));
}

// No write bit at all refuses the commit for every user, root included.
TEST(AtomicFile, RefusesWithoutAnyWriteBit) {
    struct {
        const char* name;
        mode_t fileMode;
        mode_t folderMode;
        bool fileExists;
        int expectedErrno;
    } const cases[] = {
        {"read-only file", 0444, 0755, true, EACCES},
        {"file without any bit", 0000, 0755, true, EACCES},
        {"read-only folder, file present", 0644, 0555, true, EACCES},
        {"read-only folder, new file", 0644, 0555, false, EACCES},
    };
    for (const auto& c : cases) {
        KioskDir dir(false);
        const std::string path = dir.path("f.ini");
        if (c.fileExists) {
            writeFileBytes(path, "old");
            ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
        }
        // The folder loses its write bit last, since the old file has to be created in it first.
        ASSERT_EQ(chmod(dir.folder().c_str(), c.folderMode), 0);
        // Cleared so that a value left by an earlier call cannot pass for the expected one.
        errno = 0;
        EXPECT_FALSE(replaceFileAtomically(path, "new")) << c.name;
        EXPECT_EQ(errno, c.expectedErrno) << c.name;
        EXPECT_EQ(readFileBytes(path), c.fileExists ? "old" : "") << c.name;
        EXPECT_EQ(listFolder(dir.folder()), c.fileExists ? "f.ini" : "") << c.name;
    }
}

TEST(AtomicFile, RefusesAMissingFolderOrAFolderInPlaceOfTheFile) {
    KioskDir dir(false);
    errno = 0;
    EXPECT_FALSE(replaceFileAtomically(dir.path("gone/f.ini"), "new"));
    EXPECT_EQ(errno, ENOENT);
    ASSERT_EQ(mkdir(dir.path("f.ini").c_str(), 0755), 0);
    errno = 0;
    EXPECT_FALSE(replaceFileAtomically(dir.path("f.ini"), "new"));
    EXPECT_EQ(errno, EISDIR);
    // The folder standing in the file's place survives, and neither refusal leaves a temporary.
    EXPECT_EQ(listFolder(dir.folder()), "f.ini");
}

// A write that fails half-way (here: the file size limit) leaves the old file and no temporary.
TEST(AtomicFile, FailedWriteRemovesItsTemporary) {
    KioskDir dir(false);
    const std::string path = dir.path("f.ini");
    writeFileBytes(path, "old");
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write fail with EFBIG instead.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again below. At 4096 bytes the
    // 100000-byte content can begin to be written but not finish.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    errno = 0;
    const bool replaced = replaceFileAtomically(path, std::string(100000, 'x'));
    // Saved before the restoring calls, which may change errno. The limit and the handler hold for
    // the whole process, so they are put back before any check can fail.
    const int error = errno;
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(readFileBytes(path), "old");
    EXPECT_EQ(listFolder(dir.folder()), "f.ini");
}

// A commit never touches another commit's temporary, which may belong to a live process; the
// start-up's cleaning removes the leftovers of killed commits of that file, and only those.
TEST(AtomicFile, LeftoverTemporariesGoOnlyAtTheCleaning) {
    KioskDir dir(false);
    // Only the first two names are leftovers of f.ini: the others have a five-character suffix,
    // belong to g.ini or lack the leading dot.
    for (const char* name : {".f.ini.tmp-Ab3xYz", ".f.ini.tmp-000000", ".f.ini.tmp-short",
                             ".g.ini.tmp-Ab3xYz", "f.ini.tmp-Ab3xYz"}) {
        writeFileBytes(dir.path(name), "half");
    }
    ASSERT_TRUE(replaceFileAtomically(dir.path("f.ini"), "new"));
    EXPECT_EQ(listFolder(dir.folder()),
              ".f.ini.tmp-000000 .f.ini.tmp-Ab3xYz .f.ini.tmp-short .g.ini.tmp-Ab3xYz f.ini "
              "f.ini.tmp-Ab3xYz");
    removeStaleTemporaries(dir.path("f.ini"));
    EXPECT_EQ(listFolder(dir.folder()),
              ".f.ini.tmp-short .g.ini.tmp-Ab3xYz f.ini f.ini.tmp-Ab3xYz");
}

// The file one commit of the power-cut test writes: every key holds the generation number.
std::string versionBytes(int generation) {
    // Must match what IniFile writes byte for byte: section order, key order, CRLF and no blank
    // lines. With the number in all twenty keys, a mix of two generations equals neither version.
    std::string bytes;
    for (const char* section : {"Prezident", "MinObr"}) {
        bytes += std::string("[") + section + "]\r\n";
        for (int k = 0; k < 10; ++k) {
            bytes += "Ident" + std::to_string(k) + "=" + std::to_string(generation) + "\r\n";
        }
    }
    return bytes;
}

// Runs in the forked child and must not return into the test framework. A failed commit leaves
// through _exit, which skips the exit handlers inherited from the parent, and its status 2 tells
// the parent that the child was not killed.
[[noreturn]] void commitForever(const std::string& path, int firstGeneration) {
    for (int generation = firstGeneration;; ++generation) {
        IniFile file(path);
        for (const char* section : {"Prezident", "MinObr"}) {
            for (int k = 0; k < 10; ++k) {
                file.WriteString(section, "Ident" + std::to_string(k), std::to_string(generation));
            }
        }
        try {
            file.release();
        } catch (...) {
            _exit(2);
        }
    }
}

// A power cut at any moment of a commit: the child commits version after version until it is
// killed; the file must then hold exactly one complete version.
TEST(AtomicFile, KilledCommitLeavesOneCompleteVersion) {
    KioskDir dir(false);
    const std::string path = dir.path("count1.ini");
    ASSERT_TRUE(replaceFileAtomically(path, versionBytes(0)));
    // The fixed seed repeats the same delays on each run, though where the kill lands still
    // depends on scheduling.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMicroseconds(0, 3000);
    int generation = 0;
    int leftovers = 0;
    for (int round = 0; round < 300; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // Starting one above the last version found keeps the numbers rising. After generation 7
        // the child begins at 8, and a kill before its first commit leaves 7, which the parent
        // accepts.
        if (child == 0)
            commitForever(path, generation + 1);
        usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        // Once the child is reaped it can no longer write, so the reads below see a settled file.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;

        const std::string bytes = readFileBytes(path);
        IniFile file(path);
        const std::string found = file.ReadString("Prezident", "Ident0", "");
        // A missing key gives 0 here, so a lost or empty file fails one of the two checks below.
        const int reached = std::atoi(found.c_str());
        ASSERT_GE(reached, generation) << "round " << round;
        ASSERT_EQ(bytes, versionBytes(reached)) << "round " << round;
        generation = reached;
        // A killed commit may leave its temporary, so this is counted and not failed. Cleaning
        // waits until after the last round, when one call has to clear whatever has gathered.
        if (listFolder(dir.folder()) != "count1.ini")
            ++leftovers;
    }
    removeStaleTemporaries(path);
    EXPECT_EQ(listFolder(dir.folder()), "count1.ini") << leftovers << " rounds left a temporary";
}

}  // namespace
}  // namespace urna
