// urna-operator kiosk create and kiosk run: a kiosk folder made whole or not at all, and started
// with the installed program while its data stays.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "operator_runner.h"
#include "support/kiosk_dir.h"
#include "support/kiosk_process.h"

namespace urna {
namespace {

using test::fileExists;
using test::KioskDir;
using test::listFolder;
using test::Outcome;
using test::readFileBytes;
using test::runOperator;

// The login is on the first line and the password on the second, the order in which
// --password-stdin reads them. Tests that check the stored sign-in repeat the same two words.
constexpr const char* kSignIn = "admin\nsecret\n";

// Asks whether this process's own user may execute the file. A missing file gives false as well.
bool isExecutable(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

// An installed pair of programs in a folder of their own: a copy of the built urna-operator and,
// unless left out, a stand-in for urna that prints where it runs and with which arguments.
struct InstalledPrograms {
    // The place member is initialized before this body runs, so tool() and kiosk() can already be
    // used here. With false, lib/ holds the operator alone, and a test can put something else
    // where urna would be.
    explicit InstalledPrograms(bool withKiosk = true) {
        std::filesystem::create_directory(place.path("lib"));
        std::filesystem::copy_file(URNA_OPERATOR_PATH, tool());
        if (withKiosk) {
            // $0 is the path the script was started by and $# the number of its arguments: started
            // as /k/urna with none, it prints "new urna /k/urna 0".
            test::writeFileBytes(kiosk(), "#!/bin/sh\necho \"new urna $0 $#\"\n");
            chmod(kiosk().c_str(), 0755);
        }
    }
    std::string tool() const { return place.path("lib/urna-operator"); }
    std::string kiosk() const { return place.path("lib/urna"); }
    KioskDir place{false};
};

TEST(KioskCreate, MakesAKioskFolderThatTheKioskAndTheOperatorCanUse) {
    KioskDir parent(false);
    // Each case prepares the folder before the command runs: one leaves it missing, the other
    // makes it empty with mode 0750, which the check after the loop looks for again.
    const struct {
        const char* name;
        std::function<void(const std::string&)> prepare;
    } cases[] = {
        {"new", [](const std::string&) {}},
        {"empty", [](const std::string& folder) { mkdir(folder.c_str(), 0750); }},
    };
    for (const auto& each : cases) {
        const std::string folder = parent.path(each.name);
        each.prepare(folder);
        const Outcome outcome =
            runOperator({"kiosk", "create", "--password-stdin", folder}, kSignIn);
        ASSERT_EQ(outcome.exitCode, 0) << each.name << ": " << outcome.err;
        // The folder is given without a trailing slash, but the message shows it with one.
        EXPECT_EQ(outcome.err, "Вход оператора нового киоска.\nПапка киоска создана: " + folder +
                                   "/\nПрограмма киоска: " + folder + "/urna\n");
        // The listing is compared whole, so a temporary file left inside the new folder would fail
        // here.
        EXPECT_EQ(listFolder(folder + "/"), "urna urnaoperator.ini voters") << each.name;
        EXPECT_EQ(readFileBytes(folder + "/urna"), readFileBytes(test::builtKioskExecutable()));
        EXPECT_TRUE(isExecutable(folder + "/urna"));
        // Takes the path of the kiosk program, not of the folder; the sign-in just set must be the
        // one found for that program.
        EXPECT_TRUE(operatorSignInMatches(folder + "/urna", "admin", "secret"));
        EXPECT_EQ(listFolder(folder + "/voters/"), "");
    }
    struct stat st {};
    ASSERT_EQ(stat(parent.path("empty").c_str(), &st), 0);
    // The mask drops the file type from st_mode and keeps the permission bits with setuid, setgid
    // and sticky. A folder swapped for a freshly made one could lose its 0750.
    EXPECT_EQ(st.st_mode & 07777, 0750u) << "the empty folder's rights are kept";
    EXPECT_EQ(listFolder(parent.folder()), "empty new") << "no temporaries";
}

TEST(KioskCreate, AsksForTheSignInOnTheTerminalAsTheSignInDoes) {
    KioskDir parent(false);
    const std::string folder = parent.path("kiosk");
    // The password is asked for twice, because a mistyped one cannot be seen on a terminal without
    // echo.
    const Outcome outcome = test::runOperatorOnTerminal({"kiosk", "create", folder},
                                                        {{"Логин оператора: ", "admin"},
                                                         {"Пароль: ", "hidden words"},
                                                         {"Пароль ещё раз: ", "hidden words"}});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.out;
    // Searching for the first word of the password also catches an echo of only part of it.
    EXPECT_EQ(outcome.out.find("hidden"), std::string::npos) << outcome.out;
    EXPECT_TRUE(operatorSignInMatches(folder + "/urna", "admin", "hidden words"));
}

// Whatever is refused, the folder is as it was and nothing is left beside it.
TEST(KioskCreate, RefusesAndLeavesNothingHalfMade) {
    // FOLDER in a message stands for the case's real path, known only once its temporary directory
    // exists.
    const struct {
        const char* name;
        std::function<void(const std::string&)> prepare;
        std::string input;
        std::string message;  // after "urna-operator kiosk create: "
    } cases[] = {
        {"a folder with a file",
         [](const std::string& folder) {
             mkdir(folder.c_str(), 0755);
             test::writeFileBytes(folder + "/notes.txt", "mine");
         },
         kSignIn,
         "папка FOLDER не пуста: киоск создаётся только в новой или пустой папке; ничего "
         "не изменено"},
        {"a kiosk folder",
         [](const std::string& folder) {
             // A voters folder alone, with no program, is already taken for a kiosk and gets its
             // own message instead of the one for a folder that is not empty.
             mkdir(folder.c_str(), 0755);
             mkdir((folder + "/voters").c_str(), 0755);
         },
         kSignIn,
         "в FOLDER уже есть киоск: киоск создаётся только в новой или пустой папке; "
         "ничего не изменено"},
        {"a file", [](const std::string& folder) { test::writeFileBytes(folder, "mine"); }, kSignIn,
         "FOLDER уже есть, и это не папка; ничего не изменено"},
        {"no sign-in", [](const std::string&) {}, "admin\n",
         "нужны логин (первая строка) и пароль (вторая)"},
        {"an empty password", [](const std::string&) {}, "admin\n\n",
         "пароль пуст; ничего не изменено"},
    };
    for (const auto& each : cases) {
        KioskDir parent(false);
        const std::string folder = parent.path("kiosk");
        each.prepare(folder);
        // Taken after prepare, so it holds whatever the case put there. For the two sign-in cases
        // it is empty, and the refused command must not have created the folder.
        const std::string before = listFolder(parent.folder());
        // Only the first case has this file; there the comparison below shows that its contents
        // were left alone.
        const std::string bytesBefore = readFileBytes(folder + "/notes.txt");
        const Outcome outcome =
            runOperator({"kiosk", "create", "--password-stdin", folder}, each.input);
        EXPECT_EQ(outcome.exitCode, 1) << each.name;
        std::string message = each.message;
        // The sign-in messages do not contain FOLDER, and replacing at npos would throw, so the
        // position is checked first.
        if (const size_t at = message.find("FOLDER"); at != std::string::npos)
            message.replace(at, 6, folder);
        // Other lines may come before the error, so it is searched for and not compared whole. The
        // prefix and the newline still hold the message to its exact beginning and end.
        EXPECT_NE(outcome.err.find("urna-operator kiosk create: " + message + "\n"),
                  std::string::npos)
            << each.name << ": " << outcome.err;
        EXPECT_EQ(listFolder(parent.folder()), before) << each.name;
        EXPECT_EQ(readFileBytes(folder + "/notes.txt"), bytesBefore) << each.name;
        EXPECT_FALSE(fileExists(folder + "/urnaoperator.ini")) << each.name;
    }
}

// Without a program to copy nothing is made; a copy that fails takes the half-made folder with it.
TEST(KioskCreate, WithoutAProgramToCopyMakesNothing) {
    const struct {
        const char* name;
        bool folderInItsPlace;
        std::string message;  // after "urna-operator kiosk create: "
    } cases[] = {
        {"no program", false,
         "рядом с urna-operator (LIB) нет программы urna, которую можно скопировать"},
        {"a folder in its place", true,
         "не удалось прочитать программу LIBurna: Is a directory; папка киоска не создана"},
    };
    for (const auto& each : cases) {
        const InstalledPrograms installed(false);
        // A directory named urna exists but cannot be read as a file, so the command gets as far
        // as the copy and fails there with "Is a directory".
        if (each.folderInItsPlace)
            mkdir(installed.kiosk().c_str(), 0755);
        KioskDir parent(false);
        // The last argument chooses the program to run: the copy in lib/, whose neighbour is what
        // this test varies.
        const Outcome outcome =
            runOperator({"kiosk", "create", "--password-stdin", parent.path("kiosk")}, kSignIn,
                        installed.tool());
        EXPECT_EQ(outcome.exitCode, 1) << each.name;
        std::string message = each.message;
        // Both messages contain LIB, so the position needs no check. The replacement ends with a
        // slash, which turns "LIBurna" into ".../lib/urna".
        message.replace(message.find("LIB"), 3, installed.place.path("lib/"));
        EXPECT_NE(outcome.err.find("urna-operator kiosk create: " + message + "\n"),
                  std::string::npos)
            << each.name << ": " << outcome.err;
        // The parent started empty and must be empty again: neither the kiosk folder nor a
        // temporary one may remain.
        EXPECT_EQ(listFolder(parent.folder()), "") << each.name;
    }
}

// An update reaches the kiosk at its next start: the installed program replaces the folder's,
// and the election's files stay as they were.
TEST(KioskRun, StartsTheKioskWithTheInstalledProgramAndKeepsItsData) {
    const InstalledPrograms installed;
    KioskDir kiosk;
    // The old program prints a different text, so the output tells which of the two was started.
    test::writeFileBytes(kiosk.exePath(), "#!/bin/sh\necho old urna\n");
    chmod(kiosk.exePath().c_str(), 0755);
    test::writeFileBytes(kiosk.path("urnacount1.ini"), "[Prezident]\r\ncount1=7\r\n");
    test::writeFileBytes(kiosk.path("voters/Иванов Иван.txt"), "voted");
    // The folder is passed without its trailing slash, as a person would type it, while the
    // expected messages use the full path of the program.
    const std::string folder = kiosk.folder().substr(0, kiosk.folder().size() - 1);

    const Outcome outcome = runOperator({"kiosk", "run", folder}, "", installed.tool());
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "new urna " + kiosk.exePath() + " 0\n") << "no arguments, ever";
    EXPECT_EQ(outcome.err, "Программа киоска обновлена: " + kiosk.exePath() + "\n");
    EXPECT_EQ(readFileBytes(kiosk.exePath()), readFileBytes(installed.kiosk()));
    EXPECT_EQ(readFileBytes(kiosk.path("urnacount1.ini")), "[Prezident]\r\ncount1=7\r\n");
    // The update may leave no backup or temporary file beside the program.
    EXPECT_EQ(listFolder(kiosk.folder()), "urna urnacount1.ini voters");

    // Up to date, it is started as it is.
    const Outcome again = runOperator({"kiosk", "run", folder}, "", installed.tool());
    EXPECT_EQ(again.out, outcome.out);
    // The folder's program now equals the installed one, so nothing is copied and no update is
    // reported.
    EXPECT_EQ(again.err, "");
}

TEST(KioskRun, RefusesAFolderThatIsNoKioskFolder) {
    const InstalledPrograms installed;
    KioskDir notAKiosk;  // voters/ but no program
    // The first path does not exist; the second, the folder with "." added, exists but has no
    // program. Both get the same message, which repeats the path as it was given.
    for (const std::string& missing : {notAKiosk.path("nowhere"), notAKiosk.folder() + "."}) {
        const Outcome outcome = runOperator({"kiosk", "run", missing}, "", installed.tool());
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.out, "") << "nothing started";
        EXPECT_NE(outcome.err.find("нет папки киоска " + missing +
                                   ": создайте её командой urna-operator kiosk create " + missing),
                  std::string::npos)
            << outcome.err;
    }
    EXPECT_FALSE(fileExists(notAKiosk.exePath())) << "no program is put into it";
}

}  // namespace
}  // namespace urna
