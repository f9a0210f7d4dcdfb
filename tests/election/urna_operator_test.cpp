// Runs the built urna-operator command and checks what the kiosk then accepts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "election/codec.h"
#include "election/operator_settings.h"
#include "election/paths.h"
#include "operator_runner.h"
#include "support/kiosk_dir.h"

namespace urna {
namespace {

using test::fileExists;
using test::KioskDir;
using test::Outcome;
using test::runOperator;
using test::runOperatorOnTerminal;

std::string settingsIn(const KioskDir& kiosk) {
    return operatorSettingsPath(kiosk.exePath());
}

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(UrnaOperator, StoresTheLoginAndPasswordReadFromStandardInput) {
    KioskDir kiosk;
    const Outcome outcome =
        runOperator({"--password-stdin", kiosk.folder()}, "Оператор школы\nпароль 1\n");

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out,
              "The operator login and password are stored in " + settingsIn(kiosk) + "\n");
    EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), utf8ToCp1251("Оператор школы"), "пароль 1"));
    EXPECT_FALSE(operatorSignInMatches(kiosk.exePath(), utf8ToCp1251("Оператор школы"), "пароль"));
    EXPECT_EQ(modeOf(settingsIn(kiosk)), 0600u);
    EXPECT_EQ(test::readFileBytes(settingsIn(kiosk)).find("пароль"), std::string::npos);
}

TEST(UrnaOperator, AcceptsScriptLinesEndingInCrLfAndAFolderWithoutSlash) {
    KioskDir kiosk;
    std::string folder = kiosk.folder();
    folder.pop_back();
    const Outcome outcome = runOperator({folder, "--password-stdin"}, "admin\r\nsecret");

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), "admin", "secret"));
}

TEST(UrnaOperator, WithoutAFolderSetsTheKioskBesideIt) {
    KioskDir kiosk;
    const std::string copy = kiosk.path("urna-operator");
    std::filesystem::copy_file(URNA_OPERATOR_PATH, copy);
    const Outcome outcome = runOperator({"--password-stdin"}, "admin\nsecret\n", copy);

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), "admin", "secret"));
}

TEST(UrnaOperator, RefusesBadInputAndChangesNothing) {
    const struct {
        const char* what;
        std::string input;
        std::string error;
    } cases[] = {
        {"empty login", "\nsecret\n", "urna-operator: the login is empty\n"},
        {"empty password", "admin\n\n", "urna-operator: the password is empty\n"},
        {"no password line", "admin\n",
         "urna-operator: expected the login on the first line and the password on the second\n"},
        {"login ending in a blank", "admin \nsecret\n",
         "urna-operator: the login starts or ends with a blank; nothing was changed\n"},
        {"login starting with a tab", "\tadmin\nsecret\n",
         "urna-operator: the login starts or ends with a blank; nothing was changed\n"},
        {"login outside windows-1251", "admin ☺\nsecret\n",
         "urna-operator: the login holds characters that windows-1251 cannot store\n"},
    };
    for (const auto& bad : cases) {
        KioskDir kiosk;
        const Outcome outcome = runOperator({"--password-stdin", kiosk.folder()}, bad.input);
        EXPECT_EQ(outcome.exitCode, 1) << bad.what;
        EXPECT_EQ(outcome.err, bad.error) << bad.what;
        EXPECT_FALSE(fileExists(settingsIn(kiosk))) << bad.what;
    }
}

TEST(UrnaOperator, RefusesAMissingFolder) {
    KioskDir kiosk;
    const std::string missing = kiosk.path("nowhere");
    const Outcome outcome = runOperator({"--password-stdin", missing}, "admin\nsecret\n");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "urna-operator: no such folder: " + missing + "/\n");
    EXPECT_FALSE(fileExists(missing));
}

TEST(UrnaOperator, HelpAndWrongArguments) {
    const Outcome help = runOperator({"--help"}, "");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(
        help.out.rfind(
            "Usage: urna-operator [--password-stdin] [KIOSK_FOLDER | --kiosk KIOSK_FOLDER]\n", 0),
        0u);

    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"/tmp", "/tmp"}}) {
        const Outcome outcome = runOperator(wrong, "admin\nsecret\n");
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.err, help.out);
    }
}

TEST(UrnaOperator, EveryVerbHasItsHelpAndTheMainHelpListsThem) {
    const Outcome main = runOperator({"--help"}, "");
    for (const char* verb : {"status", "report", "new-election", "lists"}) {
        const Outcome help = runOperator({verb, "--help"}, "");
        EXPECT_EQ(help.exitCode, 0) << verb;
        EXPECT_EQ(help.err, "") << verb;
        EXPECT_EQ(help.out.rfind(std::string("Использование: urna-operator ") + verb + " ", 0), 0u)
            << help.out;
        EXPECT_NE(main.out.find(std::string("\n  ") + verb + " "), std::string::npos) << verb;
    }
}

TEST(UrnaOperator, AsksOnTheTerminalWithoutEchoingThePassword) {
    KioskDir kiosk;
    const Outcome outcome =
        runOperatorOnTerminal({kiosk.folder()}, {{"Login: ", "admin"},
                                                 {"Password: ", "hidden words"},
                                                 {"Password again: ", "hidden words"}});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.out;
    EXPECT_NE(outcome.out.find("admin"), std::string::npos);  // the login is echoed
    EXPECT_EQ(outcome.out.find("hidden"), std::string::npos) << outcome.out;
    EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), "admin", "hidden words"));
}

TEST(UrnaOperator, TwoDifferentPasswordsOnTheTerminalChangeNothing) {
    KioskDir kiosk;
    const Outcome outcome = runOperatorOnTerminal(
        {kiosk.folder()},
        {{"Login: ", "admin"}, {"Password: ", "first"}, {"Password again: ", "second"}});

    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.out.find("urna-operator: the two passwords differ; nothing was changed"),
              std::string::npos)
        << outcome.out;
    EXPECT_FALSE(fileExists(settingsIn(kiosk)));
}

TEST(UrnaOperator, WithoutATerminalAsksForPasswordStdin) {
    KioskDir kiosk;
    const Outcome outcome = runOperator({kiosk.folder()}, "admin\nsecret\nsecret\n");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err,
              "urna-operator: standard input is not a terminal; use --password-stdin\n");
    EXPECT_FALSE(fileExists(settingsIn(kiosk)));
}

}  // namespace
}  // namespace urna
