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

#include "base/codec.h"
#include "election_fixture.h"
#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "operator_runner.h"
#include "support/kiosk_dir.h"
#include "support/kiosk_process.h"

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

// Masking with 07777 drops the file type and keeps the permission and set-ID bits, so a regular
// file's 0100600 comes out as 0600. A failed stat gives 0, which makes a missing file fail a
// comparison with a real mode.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The login arrives as UTF-8 and is matched in windows-1251, so the check converts it first. The
// password is compared with the same UTF-8 bytes that were sent. Both hold a space, so a line must
// be taken whole and not cut at the first word.
TEST(UrnaOperator, StoresTheLoginAndPasswordReadFromStandardInput) {
    KioskDir kiosk;
    const Outcome outcome =
        runOperator({"--password-stdin", kiosk.folder()}, "Оператор школы\nпароль 1\n");

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    // The confirmation goes to standard error even on success, which is why standard output is
    // expected to be empty.
    EXPECT_EQ(outcome.err, "Логин и пароль оператора записаны в " + settingsIn(kiosk) + "\n");
    EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), utf8ToCp1251("Оператор школы"), "пароль 1"));
    // A prefix of the stored password must not pass: "пароль" is "пароль 1" without its last two
    // characters.
    EXPECT_FALSE(operatorSignInMatches(kiosk.exePath(), utf8ToCp1251("Оператор школы"), "пароль"));
    // The sign-in file is its owner's alone here. A folder with the set-group-ID bit gives 0640
    // instead, as the shared folder test expects.
    EXPECT_EQ(modeOf(settingsIn(kiosk)), 0600u);
    // Looks for the password's first word as UTF-8 bytes in the raw file, so storing it as plain
    // text would fail here.
    EXPECT_EQ(test::readFileBytes(settingsIn(kiosk)).find("пароль"), std::string::npos);
}

TEST(UrnaOperator, AcceptsScriptLinesEndingInCrLfAndAFolderWithoutSlash) {
    KioskDir kiosk;
    std::string folder = kiosk.folder();
    // The folder's path ends in a slash; dropping it leaves the command to put one back before it
    // joins file names to the folder.
    folder.pop_back();
    // Three things vary at once: the folder comes before the option, the first line ends in CR LF,
    // and the last line has no line end at all. A carriage return left on the login would make it
    // "admin\r" and fail the match below.
    const Outcome outcome = runOperator({folder, "--password-stdin"}, "admin\r\nsecret");

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), "admin", "secret"));
}

TEST(UrnaOperator, WithoutAFolderSetsTheKioskBesideIt) {
    KioskDir kiosk;
    const std::string copy = kiosk.path("urna-operator");
    // With no folder argument the command works on the folder its own executable lies in, so it
    // has to be run from a copy inside the kiosk folder. copy_file carries the permissions over,
    // which leaves the copy executable.
    std::filesystem::copy_file(URNA_OPERATOR_PATH, copy);
    const Outcome outcome = runOperator({"--password-stdin"}, "admin\nsecret\n", copy);

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), "admin", "secret"));
}

TEST(UrnaOperator, RefusesBadInputAndChangesNothing) {
    // An empty password and a missing one are different errors: "admin\n\n" has a second line that
    // is empty, while "admin\n" has no second line.
    const struct {
        const char* what;
        std::string input;
        std::string error;
    } cases[] = {
        {"empty login", "\nsecret\n", "логин пуст; ничего не изменено"},
        {"empty password", "admin\n\n", "пароль пуст; ничего не изменено"},
        {"no password line", "admin\n", "нужны логин (первая строка) и пароль (вторая)"},
        {"login ending in a blank", "admin \nsecret\n",
         "логин начинается или кончается пробелом; ничего не изменено"},
        {"login starting with a tab", "\tadmin\nsecret\n",
         "логин начинается или кончается пробелом; ничего не изменено"},
        {"login outside windows-1251", "admin ☺\nsecret\n",
         "в логине есть знаки, которых нет в кодировке windows-1251; ничего не изменено"},
    };
    for (const auto& bad : cases) {
        // A new folder for each row keeps a file left by one case from deciding the next, and
        // makes the file's absence below proof that nothing was stored.
        KioskDir kiosk;
        const Outcome outcome = runOperator({"--password-stdin", kiosk.folder()}, bad.input);
        // Refused input exits with 1; wrong arguments exit with 2, as the tests further down
        // expect.
        EXPECT_EQ(outcome.exitCode, 1) << bad.what;
        EXPECT_EQ(outcome.err, "urna-operator: " + bad.error + "\n") << bad.what;
        EXPECT_FALSE(fileExists(settingsIn(kiosk))) << bad.what;
    }
}

// A stored sign-in is changed only by whoever gives it first: the current login and password on
// lines 1 and 2, the new ones on lines 3 and 4.
TEST(UrnaOperator, ChangingTheSignInAsksForTheCurrentOneFirst) {
    const std::string notChanged = "; ничего не изменено";
    const struct {
        const char* what;
        std::string input;
        std::string error;  // empty: changed
    } cases[] = {
        {"current sign-in given", "admin\nsecret\nnew admin\nnew secret\n", ""},
        {"wrong current password", "admin\nwrong\nnew admin\nnew secret\n",
         "текущие логин или пароль оператора неверны" + notChanged},
        {"wrong current login", "Admin\nsecret\nnew admin\nnew secret\n",
         "текущие логин или пароль оператора неверны" + notChanged},
        {"the new sign-in alone, as for a first one", "new admin\nnew secret\n",
         "текущие логин или пароль оператора неверны" + notChanged},
        {"the current sign-in alone", "admin\nsecret\n",
         "нужны текущие логин и пароль оператора (строки 1 и 2), затем новые логин и пароль "
         "(строки 3 и 4)"},
        {"nothing", "",
         "вход оператора уже задан: нужны текущие логин и пароль (строки 1 и 2), затем новые "
         "(строки 3 и 4)" +
             notChanged},
        {"an empty new password", "admin\nsecret\nnew admin\n\n", "пароль пуст" + notChanged},
    };
    for (const auto& each : cases) {
        KioskDir kiosk;
        test::setSignIn(kiosk);
        // The bytes are taken before the run so that a refused change can be compared with the
        // whole file, not just with whether the old sign-in still works.
        const std::string before = test::readFileBytes(settingsIn(kiosk));
        const Outcome outcome = runOperator({"--password-stdin", kiosk.folder()}, each.input);
        if (each.error.empty()) {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
            EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), "new admin", "new secret"));
            // The new sign-in replaces the old one and is not added beside it.
            EXPECT_FALSE(operatorSignInMatches(kiosk.exePath(), "admin", "secret"));
        } else {
            EXPECT_EQ(outcome.exitCode, 1) << each.what;
            EXPECT_EQ(outcome.err, "urna-operator: " + each.error + "\n") << each.what;
            EXPECT_EQ(test::readFileBytes(settingsIn(kiosk)), before) << each.what;
        }
    }
}

TEST(UrnaOperator, ChangingTheSignInOnTheTerminal) {
    for (const bool rightPassword : {true, false}) {
        KioskDir kiosk;
        test::setSignIn(kiosk);
        // The pairs are a prompt to wait for and the answer typed to it. A wrong current password
        // ends the dialogue after two prompts, so the three for the new sign-in are added only for
        // the right one.
        std::vector<std::pair<std::string, std::string>> dialogue{
            {"Текущий логин оператора: ", "admin"},
            {"Текущий пароль: ", rightPassword ? "secret" : "guess"}};
        if (rightPassword) {
            dialogue.insert(dialogue.end(), {{"Новый логин оператора: ", "chair"},
                                             {"Новый пароль: ", "hidden words"},
                                             {"Новый пароль ещё раз: ", "hidden words"}});
        }
        const Outcome outcome = runOperatorOnTerminal({kiosk.folder()}, dialogue);
        // On the terminal the prompts, messages and any echo all land in one output, so a password
        // that was echoed would show up in it.
        EXPECT_EQ(outcome.out.find("secret"), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.out.find("hidden"), std::string::npos) << outcome.out;
        if (rightPassword) {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.out;
            EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), "chair", "hidden words"));
        } else {
            EXPECT_EQ(outcome.exitCode, 1) << outcome.out;
            EXPECT_NE(outcome.out.find("текущие логин или пароль оператора неверны"),
                      std::string::npos)
                << outcome.out;
            // The refusal has to come before the new login is asked for, not after the whole
            // dialogue.
            EXPECT_EQ(outcome.out.find("Новый логин"), std::string::npos) << outcome.out;
            EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), "admin", "secret"));
        }
    }
}

TEST(UrnaOperator, RefusesAMissingFolder) {
    KioskDir kiosk;
    const std::string missing = kiosk.path("nowhere");
    const Outcome outcome = runOperator({"--password-stdin", missing}, "admin\nsecret\n");
    EXPECT_EQ(outcome.exitCode, 1);
    // The message shows the folder with the slash the command adds to it, although the argument
    // had none.
    EXPECT_EQ(outcome.err, "urna-operator: нет такой папки: " + missing + "/\n");
    // The command must not create the folder it was pointed at.
    EXPECT_FALSE(fileExists(missing));
}

TEST(UrnaOperator, HelpAndWrongArguments) {
    const Outcome help = runOperator({"--help"}, "");
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 tries only the start of the text, so a result of 0 means that the help
    // begins with this usage line.
    EXPECT_EQ(help.out.rfind("Использование: urna-operator [--password-stdin] [ПАПКА_КИОСКА | "
                             "--kiosk ПАПКА_КИОСКА]\n",
                             0),
              0u);
    // The script's line order is in the help.
    EXPECT_NE(help.out.find("1) текущий логин, 2) текущий пароль, 3) новый логин,"),
              std::string::npos);

    // One row has an unknown option and the other a second folder. Both exit with 2 and print the
    // same help text as --help, but on standard error.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"/tmp", "/tmp"}}) {
        const Outcome outcome = runOperator(wrong, "admin\nsecret\n");
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.err, help.out);
    }
}

TEST(UrnaOperator, AMistypedVerbIsNamedWithTheListOfVerbs) {
    for (const std::vector<std::string>& mistyped :
         {std::vector<std::string>{"stauts"}, std::vector<std::string>{"stauts", "--zero"},
          std::vector<std::string>{"--password-stdin", "new_election"}}) {
        // The word to be named is the first argument, or the second when an option comes first:
        // "--password-stdin new_election" must name "new_election". A row that begins with an
        // option therefore needs a second entry.
        const std::string word = mistyped[0].starts_with("-") ? mistyped[1] : mistyped[0];
        const Outcome outcome = runOperator(mistyped, "admin\nsecret\n");
        EXPECT_EQ(outcome.exitCode, 2) << word;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err,
                  "urna-operator: нет такой команды: " + word +
                      " (команды: status, report, new-election, lists, polls, roll, voter, kiosk, "
                      "server)\n"
                      "Подробнее: urna-operator --help\n");
    }
}

TEST(UrnaOperator, BothProgramsPrintTheirVersion) {
    // Both programs are held to the same URNA_VERSION, each after its own name, and the version
    // line counts as data on standard output.
    const Outcome operatorVersion = runOperator({"--version"}, "");
    EXPECT_EQ(operatorVersion.exitCode, 0);
    EXPECT_EQ(operatorVersion.out, std::string("urna-operator ") + URNA_VERSION + "\n");
    EXPECT_EQ(operatorVersion.err, "");
    // The kiosk answers without a display.
    const Outcome kioskVersion = runOperator({"--version"}, "", test::builtKioskExecutable());
    EXPECT_EQ(kioskVersion.exitCode, 0);
    EXPECT_EQ(kioskVersion.out, std::string("urna ") + URNA_VERSION + "\n");
}

// Data goes to standard output and nothing else does: each verb's confirmations, warnings and
// errors go to standard error, so that its data can be piped.
TEST(UrnaOperator, EveryVerbKeepsMessagesOnStandardErrorAndDataOnStandardOutput) {
    KioskDir kiosk;
    test::setSignIn(kiosk);
    // The first row expects status to find no problems, so the sign-in, lists and counts are put
    // in place before any verb runs.
    test::listAndZeroEveryPost(kiosk);
    test::storeList(kiosk, PostId::Prezident, {"Иванов Иван"});
    test::writeFileBytes(kiosk.path("in.csv"), "post,slot,name\nПрезидент,1,Петров Пётр\n");
    const std::string folder = kiosk.folder();
    const std::string signIn = test::kSignInLines;
    // The rows share one kiosk folder and run in order. Status and the export to standard output
    // come before the import that replaces "Иванов Иван", and the server is set before it is taken
    // off. Export shows both sides of the rule: "-" makes the list itself the output, while a file
    // name leaves only a confirmation. The server row gives no port, and 5432, PostgreSQL's
    // default, is shown.
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        bool data;          // the verb's output is data: on standard output, nothing on error
        std::string shown;  // a part of what it shows
    } cases[] = {
        {{"status", "--kiosk", folder}, "", true, "Проблем не найдено."},
        {{"lists", "export", "-", "--kiosk", folder}, "", true, "Президент,1,Иванов Иван"},
        {{"lists", "export", kiosk.path("out.csv"), "--kiosk", folder},
         "",
         false,
         "Списки кандидатов записаны в"},
        {{"lists", "import", kiosk.path("in.csv"), "--kiosk", folder, "--password-stdin"},
         signIn,
         false,
         "Списки кандидатов загружены из"},
        {{"report", "--kiosk", folder, "--pdf", kiosk.path("p.pdf"), "--csv", kiosk.path("p.csv")},
         "",
         false,
         "Таблица записана в"},
        {{"new-election", "--kiosk", folder, "--password-stdin"},
         signIn,
         false,
         "Новые выборы: папка voters пуста"},
        {{"--password-stdin", folder},
         signIn + "admin\nsecret\n",
         false,
         "Логин и пароль оператора записаны в"},
        {{"server", "set", "host=/run/urna dbname=urna", "--kiosk", folder},
         "",
         false,
         "Сервер выборов /run/urna:5432 задан"},
        {{"server", "off", "--kiosk", folder}, "", false, "Сервер выборов снят"},
        {{"status", "--kiosk", kiosk.path("nowhere")}, "", false, "нет такой папки"},
    };
    for (const auto& each : cases) {
        const Outcome outcome = runOperator(each.arguments, each.input);
        // The flag chooses the stream that must contain the expected part; the other one must be
        // exactly empty, so a stray warning on it fails the row.
        const std::string& shownOn = each.data ? outcome.out : outcome.err;
        const std::string& silent = each.data ? outcome.err : outcome.out;
        EXPECT_NE(shownOn.find(each.shown), std::string::npos) << each.shown << "\n" << shownOn;
        EXPECT_EQ(silent, "") << each.shown;
    }
}

TEST(UrnaOperator, EveryVerbHasItsHelpAndTheMainHelpListsThem) {
    const Outcome main = runOperator({"--help"}, "");
    for (const char* verb : {"status", "report", "new-election", "lists", "kiosk"}) {
        const Outcome help = runOperator({verb, "--help"}, "");
        EXPECT_EQ(help.exitCode, 0) << verb;
        EXPECT_EQ(help.err, "") << verb;
        // The trailing space makes the whole verb match, not just the beginning of a longer word.
        EXPECT_EQ(help.out.rfind(std::string("Использование: urna-operator ") + verb + " ", 0), 0u)
            << help.out;
        // In the main help a verb stands at the start of a line after two spaces, so a mention in
        // running text does not count.
        EXPECT_NE(main.out.find(std::string("\n  ") + verb + " "), std::string::npos) << verb;
    }
}

TEST(UrnaOperator, AsksOnTheTerminalWithoutEchoingThePassword) {
    KioskDir kiosk;
    // A first sign-in asks for no current one: the dialogue starts at the login and asks for the
    // password twice.
    const Outcome outcome =
        runOperatorOnTerminal({kiosk.folder()}, {{"Логин оператора: ", "admin"},
                                                 {"Пароль: ", "hidden words"},
                                                 {"Пароль ещё раз: ", "hidden words"}});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.out;
    EXPECT_NE(outcome.out.find("admin"), std::string::npos);  // the login is echoed
    EXPECT_EQ(outcome.out.find("hidden"), std::string::npos) << outcome.out;
    EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), "admin", "hidden words"));
}

TEST(UrnaOperator, TwoDifferentPasswordsOnTheTerminalChangeNothing) {
    KioskDir kiosk;
    const Outcome outcome = runOperatorOnTerminal(
        {kiosk.folder()},
        {{"Логин оператора: ", "admin"}, {"Пароль: ", "first"}, {"Пароль ещё раз: ", "second"}});

    EXPECT_EQ(outcome.exitCode, 1);
    // Searched for and not compared whole, because the terminal's output also holds the prompts
    // and the echoed login.
    EXPECT_NE(outcome.out.find("urna-operator: пароли не совпадают; ничего не изменено"),
              std::string::npos)
        << outcome.out;
    EXPECT_FALSE(fileExists(settingsIn(kiosk)));
}

TEST(UrnaOperator, WithoutATerminalAsksForPasswordStdin) {
    KioskDir kiosk;
    // The three lines would answer all three prompts of a first sign-in. The command must still
    // refuse them, since it asks for a password only on a terminal and reads a script's lines only
    // with --password-stdin.
    const Outcome outcome = runOperator({kiosk.folder()}, "admin\nsecret\nsecret\n");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err,
              "urna-operator: стандартный ввод не терминал: укажите --password-stdin\n");
    EXPECT_FALSE(fileExists(settingsIn(kiosk)));
}

}  // namespace
}  // namespace urna
