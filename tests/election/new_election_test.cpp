// urna-operator new-election: the last election moves whole into the archive, only for the
// operator, never under a running kiosk, and a kill at any moment loses no file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "base/error.h"
#include "election_fixture.h"
#include "folder_store/election_archive.h"
#include "folder_store/kiosk_lock.h"
#include "operator_runner.h"
#include "support/fault_file_system.h"
#include "support/kiosk_process.h"

namespace urna {
namespace {

using test::KioskDir;
using test::Outcome;
using test::runOperator;
namespace fs = std::filesystem;

// The election's files: three pages with lists and counts, and the markers.
std::map<std::string, std::string> buildElection(const KioskDir& kiosk, int voters) {
    test::storeList(kiosk, PostId::Prezident, {"Иванов Иван", "Петрова Анна"});
    test::storeCounts(kiosk, PostId::Prezident, {2, 1});
    test::storeList(kiosk, PostId::Fculture, {"Орлов Олег"});
    test::storeCounts(kiosk, PostId::Fculture, {3});
    test::storeList(kiosk, PostId::Kraeved, {"Смирнов Юрий"});
    test::storeCounts(kiosk, PostId::Kraeved, {1});
    test::checkIn(kiosk, voters);
    return test::filesUnder(kiosk.folder());
}

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::vector<std::string> archiveFolders(const KioskDir& kiosk) {
    std::vector<std::string> folders;
    if (fs::exists(kiosk.path("archive"))) {
        for (const auto& entry : fs::directory_iterator(kiosk.path("archive")))
            folders.push_back(entry.path().filename().string());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

Outcome newElection(const KioskDir& kiosk, std::vector<std::string> more = {},
                    const std::string& input = test::kSignInLines) {
    std::vector<std::string> arguments{"new-election", "--kiosk", kiosk.folder(),
                                       "--password-stdin"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return runOperator(arguments, input);
}

TEST(NewElection, MovesEveryFileUnchangedIntoTheArchive) {
    for (const bool keepLists : {false, true}) {
        KioskDir kiosk;
        const std::map<std::string, std::string> before = buildElection(kiosk, 3);
        const ino_t voters = inodeOf(kiosk.path("voters"));
        test::setSignIn(kiosk);
        const std::string settings = test::readFileBytes(kiosk.path("urnaoperator.ini"));
        const Outcome outcome =
            newElection(kiosk, keepLists ? std::vector<std::string>{"--keep-lists"}
                                         : std::vector<std::string>{});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;

        const std::vector<std::string> archives = archiveFolders(kiosk);
        ASSERT_EQ(archives.size(), 1u);
        const std::string archive = "archive/" + archives[0] + "/";
        std::string expected = "Прошлые выборы перенесены в архив " + kiosk.path(archive) + "\n";
        for (const char* file : {"urnacount1.ini", "urnacount2.ini", "urnacount3.ini",
                                 "urnakandidat1.ini", "urnakandidat2.ini", "urnakandidat3.ini"})
            expected += std::string("  ") + file + "\n";
        expected +=
            "  voters/: 3 отметки избирателей\nНовые выборы: папка voters пуста, все счета "
            "равны 0.\n";
        EXPECT_EQ(outcome.err, expected);
        EXPECT_EQ(outcome.out, "");
        // The voters folder went by one rename, whatever it held.
        EXPECT_EQ(inodeOf(kiosk.path(archive + "voters")), voters);

        // Every file is in the archive, byte for byte, and the kept lists also where they were;
        // nothing else is there.
        std::map<std::string, std::string> after = test::filesUnder(kiosk.folder());
        EXPECT_EQ(after.erase("urnaoperator.ini"), 1u);
        const std::string journal = after[archive + "move.txt"];
        after.erase(archive + "move.txt");
        std::map<std::string, std::string> expectedAfter;
        for (const auto& [path, bytes] : before) {
            expectedAfter[archive + path] = bytes;
            if (keepLists && path.starts_with("urnakandidat"))
                expectedAfter[path] = bytes;
        }
        EXPECT_EQ(after, expectedAfter);
        EXPECT_TRUE(journal.starts_with("urna new-election\nstate=done\n")) << journal;
        EXPECT_EQ(test::readFileBytes(kiosk.path("urnaoperator.ini")), settings);
        EXPECT_EQ(test::listFolder(kiosk.path("voters")), "");

        // The new election is empty and ready, once every post has its list.
        test::listAndZeroEveryPost(kiosk);
        const Outcome zero = runOperator({"status", "--zero", "--kiosk", kiosk.folder()}, "");
        EXPECT_EQ(zero.exitCode, 0) << zero.out;
    }
}

TEST(NewElection, IsRefusedWhileAKioskRuns) {
    KioskDir kiosk;
    const std::map<std::string, std::string> before = buildElection(kiosk, 2);
    test::setSignIn(kiosk);
    const std::map<std::string, std::string> withSettings = test::filesUnder(kiosk.folder());
    test::KioskProcess running(kiosk);
    ASSERT_TRUE(running.waitUntilLocked());

    const Outcome outcome = newElection(kiosk);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "urna-operator new-election: на папке " + kiosk.folder() +
                               " работает киоск: закройте его главное окно и повторите; ничего "
                               "не изменено\n");
    std::map<std::string, std::string> after = test::filesUnder(kiosk.folder());
    after.erase("urna");  // the running kiosk's copy of the program
    EXPECT_EQ(after, withSettings);
}

TEST(NewElection, IsRefusedWithoutTheOperatorsPassword) {
    const struct {
        const char* what;
        bool signInSet;
        std::string input;
        std::string error;
    } cases[] = {
        {"wrong password", true, "admin\nsecret2\n",
         "логин или пароль оператора неверны; ничего не изменено"},
        {"wrong login", true, "Admin\nsecret\n",
         "логин или пароль оператора неверны; ничего не изменено"},
        {"no password line", true, "admin\n",
         "нужны логин оператора (первая строка) и пароль (вторая); ничего не изменено"},
        {"no sign-in set", false, "admin\nsecret\n",
         "вход оператора не задан (нет {folder}urnaoperator.ini): задайте его командой "
         "urna-operator; ничего не изменено"},
    };
    for (const auto& bad : cases) {
        KioskDir kiosk;
        buildElection(kiosk, 1);
        if (bad.signInSet)
            test::setSignIn(kiosk);
        const std::map<std::string, std::string> before = test::filesUnder(kiosk.folder());
        std::string error = bad.error;
        if (const size_t at = error.find("{folder}"); at != std::string::npos)
            error.replace(at, 8, kiosk.folder());
        const Outcome outcome = newElection(kiosk, {}, bad.input);
        EXPECT_EQ(outcome.exitCode, 1) << bad.what;
        EXPECT_EQ(outcome.err, "urna-operator new-election: " + error + "\n") << bad.what;
        EXPECT_EQ(test::filesUnder(kiosk.folder()), before) << bad.what;
        EXPECT_FALSE(fs::exists(kiosk.path("archive"))) << bad.what;
    }
}

TEST(NewElection, AsksForThePasswordOnTheTerminalWithoutEcho) {
    KioskDir kiosk;
    buildElection(kiosk, 1);
    test::setSignIn(kiosk);
    const Outcome outcome = test::runOperatorOnTerminal(
        {"new-election", "--kiosk", kiosk.folder()},
        {{"Логин оператора: ", test::kLogin}, {"Пароль: ", test::kPassword}});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.out;
    EXPECT_EQ(outcome.out.find(test::kPassword), std::string::npos) << outcome.out;
    EXPECT_EQ(archiveFolders(kiosk).size(), 1u);
}

// A child process moves an election of many markers and is killed at a random moment: every file
// is then in place or in the archive with its bytes, the half-finished move is reported, and the
// next move finishes it.
TEST(NewElection, AKillAtAnyMomentLosesNoFile) {
    constexpr int kVoters = 150;
    constexpr int kRounds = 12;
    std::mt19937 random(20261222);

    // How long an uninterrupted move takes here, so the kills land all over it.
    std::chrono::microseconds duration{};
    {
        KioskDir kiosk;
        buildElection(kiosk, kVoters);
        const auto start = std::chrono::steady_clock::now();
        moveElectionToArchive(kiosk.exePath(), false, "timing");
        duration = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
    }

    int cutShort = 0;
    for (int round = 0; round < kRounds; ++round) {
        KioskDir kiosk;
        const bool keepLists = round % 3 == 2;
        const std::map<std::string, std::string> before = buildElection(kiosk, kVoters);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const KioskLock lock(kiosk.exePath());
            moveElectionToArchive(kiosk.exePath(), keepLists, "2026-12-22_12-00-00");
            _exit(0);
        }
        std::uniform_int_distribution<long> delay(0, duration.count() * 11 / 10);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        // Nothing lost: each file is in one of its two places, whole.
        const std::map<std::string, std::string> after = test::filesUnder(kiosk.folder());
        const std::string archive = "archive/2026-12-22_12-00-00/";
        for (const auto& [path, bytes] : before) {
            const bool inPlace = after.count(path) != 0;
            const bool archived = after.count(archive + path) != 0;
            if (keepLists && path.starts_with("urnakandidat")) {
                EXPECT_TRUE(inPlace) << path << " in round " << round;
            } else {
                EXPECT_NE(inPlace, archived) << path << " in round " << round;
            }
            if (inPlace) {
                EXPECT_EQ(after.at(path), bytes) << path;
            }
            if (archived) {
                EXPECT_EQ(after.at(archive + path), bytes) << path;
            }
        }

        const std::optional<std::string> unfinished = unfinishedArchiveMove(kiosk.exePath());
        const Outcome shown = runOperator({"status", "--kiosk", kiosk.folder()}, "");
        if (unfinished) {
            ++cutShort;
            EXPECT_NE(shown.out.find("перенос прошлых выборов в архив " + kiosk.path(archive) +
                                     " не закончен"),
                      std::string::npos)
                << shown.out;
        }

        // The next run finishes the move (or, if there was none under way, makes its own).
        test::setSignIn(kiosk);
        const Outcome again =
            newElection(kiosk, keepLists ? std::vector<std::string>{"--keep-lists"}
                                         : std::vector<std::string>{});
        ASSERT_EQ(again.exitCode, 0) << again.err;
        if (unfinished) {
            EXPECT_TRUE(again.err.starts_with(
                "Закончен прерванный перенос прошлых выборов в архив " + kiosk.path(archive)))
                << again.err;
        }
        EXPECT_FALSE(unfinishedArchiveMove(kiosk.exePath()));
        EXPECT_EQ(test::listFolder(kiosk.path("voters")), "");
        // The archive holds the whole election, and the kept lists are still in place.
        std::map<std::string, std::string> archived;
        for (const auto& [path, bytes] : test::filesUnder(kiosk.folder())) {
            if (path.starts_with("archive/") && !path.ends_with("/move.txt")) {
                archived[path.substr(path.find('/', 8) + 1)] = bytes;
            } else if (path.starts_with("urnakandidat")) {
                EXPECT_TRUE(keepLists) << path;
            }
        }
        EXPECT_EQ(archived, before) << "round " << round;
    }
    // The kills fell inside moves, not only before or after them.
    EXPECT_GT(cutShort, 0);
}

// A move that stops at any call of the file system (every call from there on fails, as if the
// process had died there) leaves every file in place or in the archive, and the next move finishes
// it with an empty voters folder in the kiosk's.
TEST(NewElection, AMoveStoppedAtAnyCallIsFinishedByTheNext) {
    int calls = 0;
    {
        KioskDir kiosk;
        buildElection(kiosk, 3);
        test::FaultFileSystem counting;
        moveElectionToArchive(kiosk.exePath(), false, "counted", counting);
        calls = counting.calls();
    }
    ASSERT_GT(calls, 10);
    const std::string archive = "archive/2026-12-22_12-00-00/";
    for (int stop = 1; stop <= calls; ++stop) {
        KioskDir kiosk;
        const std::map<std::string, std::string> before = buildElection(kiosk, 3);
        test::FaultFileSystem disk;
        disk.stopAtCall(stop);
        try {
            moveElectionToArchive(kiosk.exePath(), false, "2026-12-22_12-00-00", disk);
        } catch (const Error&) {
        }

        const std::map<std::string, std::string> after = test::filesUnder(kiosk.folder());
        for (const auto& [path, bytes] : before) {
            const auto inPlace = after.find(path);
            const auto archived = after.find(archive + path);
            ASSERT_NE(inPlace == after.end(), archived == after.end())
                << path << ", stopped at call " << stop;
            EXPECT_EQ((inPlace != after.end() ? inPlace : archived)->second, bytes) << path;
        }

        moveElectionToArchive(kiosk.exePath(), false, "2026-12-22_12-00-01");
        EXPECT_FALSE(unfinishedArchiveMove(kiosk.exePath())) << "stopped at call " << stop;
        EXPECT_EQ(test::listFolder(kiosk.path("voters")), "") << "stopped at call " << stop;
        // The archives together hold the whole election.
        std::map<std::string, std::string> archived;
        for (const auto& [path, bytes] : test::filesUnder(kiosk.folder())) {
            if (path.starts_with("archive/") && !path.ends_with("/move.txt"))
                archived[path.substr(path.find('/', 8) + 1)] = bytes;
        }
        EXPECT_EQ(archived, before) << "stopped at call " << stop;
    }
}

}  // namespace
}  // namespace urna
