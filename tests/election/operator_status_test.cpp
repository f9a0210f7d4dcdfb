// urna-operator status: what the committee sees of an election, and each problem named.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "election_fixture.h"
#include "operator_runner.h"
#include "support/kiosk_process.h"

namespace urna {
namespace {

using test::KioskDir;
using test::Outcome;
using test::runOperator;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every post listed and counted, three voters, the sign-in set: an election in good order.
void buildElection(const KioskDir& kiosk) {
    test::setSignIn(kiosk);
    test::storeList(kiosk, PostId::Prezident, {"Иванов Иван", "Петрова Анна"});
    test::storeCounts(kiosk, PostId::Prezident, {2, 1});
    for (const PostId post : {PostId::MinObr, PostId::Mculture, PostId::Fculture, PostId::Obp}) {
        // One name with a count of 0 is enough for a post to appear in the report with its own
        // line and a total of 0.
        test::storeList(kiosk, post, {"Кандидат Один"});
        test::storeCounts(kiosk, post, {0});
    }
    test::storeList(kiosk, PostId::Kraeved, {"Орлов Олег"});
    test::storeCounts(kiosk, PostId::Kraeved, {0});
    // Three check-ins match the 2 + 1 votes for the president, so no post has more votes than
    // voters. The problem table below relies on this: a spoiled election must show one problem,
    // not one on top of others.
    test::checkIn(kiosk, 3);
}

// Runs the status command on the kiosk's folder. The options in more go after the --kiosk pair, so
// a test can add --zero without repeating the folder.
Outcome status(const KioskDir& kiosk, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"status", "--kiosk", kiosk.folder()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return runOperator(arguments, "");
}

TEST(OperatorStatus, ShowsThePostsTheVotersAndWhetherAKioskRuns) {
    KioskDir kiosk;
    buildElection(kiosk);
    const Outcome outcome = status(kiosk);

    // Exit codes in these tests: 0 when nothing is wrong, 1 when problems are found or the folder
    // does not exist, 2 for an unknown option.
    EXPECT_EQ(outcome.exitCode, 0) << outcome.out;
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(contains(outcome.out, "Папка киоска: " + kiosk.folder() +
                                          "\nКиоск: не запущен\nГолосование: открыто\n"
                                          "Отметилось избирателей: 3\n"))
        << outcome.out;
    // The word for votes must agree with its number in Russian, so 2, 1 and 0 each call for a
    // different form: голоса, голос, голосов. The total is the sum of the slots, 2 + 1 = 3.
    EXPECT_TRUE(contains(outcome.out,
                         "\nПрезидент\n   1. Иванов Иван — 2 голоса\n   2. Петрова Анна — 1 голос\n"
                         "   голосов за пост: 3\n"))
        << outcome.out;
    EXPECT_TRUE(contains(outcome.out,
                         "\nМинистр образования\n   1. Кандидат Один — 0 голосов\n"
                         "   голосов за пост: 0\n"));
    EXPECT_TRUE(contains(outcome.out, "\nМинистр краеведения\n   1. Орлов Олег — 0 голосов\n"));
    EXPECT_TRUE(contains(outcome.out, "\nПроблем не найдено.\n"));
    // The search is case-sensitive: the heading with the number of voters uses the word in lower
    // case and in another form, so it does not trip this check.
    EXPECT_FALSE(contains(outcome.out, "Избиратель")) << "voters are counted, never listed";

    test::KioskProcess running(kiosk);
    // A started process needs time to take its lock. Asking for the status before that could still
    // show the kiosk as not running, so the test waits and gives up if the lock does not come.
    ASSERT_TRUE(running.waitUntilLocked());
    EXPECT_TRUE(contains(status(kiosk).out, "\nКиоск: работает\n"));
}

TEST(OperatorStatus, NamesEachProblemWithItsFilePostAndSlot) {
    const struct {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture anything; they reach the
        // election only through the kiosk folder passed to them.
        void (*spoil)(const KioskDir&);
        std::string line;  // after "  - "
    } cases[] = {
        {"a tally that is not an integer",
         [](const KioskDir& k) {
             // Keys count from 0 and places from 1, so the bad text under Ident1 is reported as
             // place 2. The new file has no section for the page's other post, and that must not
             // be reported as a second problem.
             test::writeFileBytes(k.path("urnacount1.ini"),
                                  "[Prezident]\r\nIdent0=2\r\nIdent1=12a\r\n");
         },
         "{folder}urnacount1.ini, Президент, место 2: счёт «12a» — не целое число"},
        {"more votes than voters",
         [](const KioskDir& k) { test::storeCounts(k, PostId::Kraeved, {4}); },
         "Министр краеведения: голосов за пост 4 больше, чем отметившихся избирателей (3): "
         "голоса без отметки или файлы двух разных выборов"},
        {"a negative count",
         [](const KioskDir& k) {
             // The sum is 2 + 1 + 0 - 1 = 2, below the three voters, so the negative count is the
             // only thing to report, although place 4 has no candidate either.
             test::storeCounts(k, PostId::Prezident, {2, 1, 0, -1});
         },
         "{folder}urnacount1.ini, Президент, место 4: отрицательный счёт -1"},
        {"votes for an empty slot",
         [](const KioskDir& k) {
             // The list has two names, so place 3 is empty. The counts still add up to 3, the
             // number of check-ins, which keeps the check of votes against voters quiet.
             test::storeCounts(k, PostId::Prezident, {2, 0, 1});
         },
         "{folder}urnacount1.ini, Президент, место 3: за пустое место «#» записано голосов: 1"},
        {"a leftover temporary",
         [](const KioskDir& k) { test::writeFileBytes(k.path(".urnacount3.ini.tmp-Ab3xYz"), ""); },
         "остался временный файл прерванной записи: {folder}.urnacount3.ini.tmp-Ab3xYz"},
        {"a leftover marker temporary",
         [](const KioskDir& k) { test::writeFileBytes(k.path("voters/.marker-Ab3xYz.tmp"), ""); },
         "остался временный файл прерванной записи: {folder}voters/.marker-Ab3xYz.tmp"},
        {"a read-only page file",
         [](const KioskDir& k) { chmod(k.path("urnakandidat3.ini").c_str(), 0444); },
         "владелец не может писать в файл (только для чтения): {folder}urnakandidat3.ini"},
        {"sign-in settings readable by others",
         [](const KioskDir& k) { chmod(k.path("urnaoperator.ini").c_str(), 0644); },
         "права файла входа оператора {folder}urnaoperator.ini — 0644, должны быть 0600"},
        {"no sign-in",
         [](const KioskDir& k) { std::filesystem::remove(k.path("urnaoperator.ini")); },
         "вход оператора не задан (нет файла {folder}urnaoperator.ini): задайте его командой "
         "urna-operator"},
        {"a voters folder that cannot be written",
         [](const KioskDir& k) { chmod(k.path("voters").c_str(), 0555); },
         "в папку избирателей нельзя писать: {folder}voters/"},
        {"something else in the voters folder",
         [](const KioskDir& k) { test::writeFileBytes(k.path("voters/notes.doc"), "x"); },
         "в папке избирателей лежит не отметка избирателя: {folder}voters/notes.doc"},
        {"a move to the archive cut short",
         [](const KioskDir& k) {
             // The election's own files stay where they are; the record with state=moving is
             // enough for the move to be seen as unfinished.
             std::filesystem::create_directories(k.path("archive/2026-01-01_10-00-00"));
             test::writeFileBytes(k.path("archive/2026-01-01_10-00-00/move.txt"),
                                  "urna new-election\nstate=moving\nkeep-lists=no\n");
         },
         "перенос прошлых выборов в архив {folder}archive/2026-01-01_10-00-00/ не закончен: "
         "запустите urna-operator new-election ещё раз"},
    };
    for (const auto& bad : cases) {
        KioskDir kiosk;
        buildElection(kiosk);
        bad.spoil(kiosk);
        // The table is const and the folder is known only now, so the line is copied before its
        // placeholder is filled. Replacing the first placeholder is enough, since no row has two.
        // The folder ends with a slash, so file names follow it directly.
        std::string line = bad.line;
        if (const size_t at = line.find("{folder}"); at != std::string::npos)
            line.replace(at, std::string_view("{folder}").size(), kiosk.folder());
        const Outcome outcome = status(kiosk);
        EXPECT_EQ(outcome.exitCode, 1) << bad.what;
        // The heading with the number 1 and the closing line break pin the result: this problem
        // and no other, with nothing added to its line.
        EXPECT_TRUE(contains(outcome.out, "\nНайдено проблем: 1\n  - " + line + "\n"))
            << bad.what << "\n"
            << outcome.out;
    }
    // This folder is made without voters and holds nothing but the sign-in. Other problems may be
    // listed as well, so only the one line is looked for, not the number of problems.
    KioskDir missingVoters(false);
    test::setSignIn(missingVoters);
    EXPECT_TRUE(contains(status(missingVoters).out,
                         "  - нет папки избирателей " + missingVoters.folder() +
                             "voters/: без неё киоск не примет ни одного избирателя\n"));
}

TEST(OperatorStatus, ZeroCheckPassesOnlyBeforeTheFirstVoter) {
    KioskDir kiosk;
    test::setSignIn(kiosk);
    test::storeList(kiosk, PostId::Prezident, {"Иванов Иван", "Петрова Анна"});
    test::storeCounts(kiosk, PostId::Prezident, {0, 0});
    // The ballot's blank buttons of a post without a list would take votes.
    const Outcome unlisted = status(kiosk, {"--zero"});
    EXPECT_EQ(unlisted.exitCode, 1) << unlisted.out;
    EXPECT_TRUE(contains(unlisted.out, "  - Министр краеведения: список кандидатов не задан"))
        << unlisted.out;
    for (const PostId post :
         {PostId::MinObr, PostId::Mculture, PostId::Fculture, PostId::Obp, PostId::Kraeved}) {
        test::storeList(kiosk, post, {"Кандидат Один"});
        test::storeCounts(kiosk, post, {0});
    }
    const Outcome ready = status(kiosk, {"--zero"});
    EXPECT_EQ(ready.exitCode, 0) << ready.out;
    EXPECT_TRUE(contains(ready.out,
                         ": все счета всех кандидатов равны 0, в папке избирателей нет "
                         "ни одной отметки.\n"))
        << ready.out;
    EXPECT_TRUE(contains(ready.out, "\nПеред началом голосования, "));

    // One vote and two check-ins would be fine during voting, as votes do not exceed voters.
    // Before voting both are wrong, and the report has to name both, not stop at the first.
    test::storeCounts(kiosk, PostId::Prezident, {0, 1});
    test::checkIn(kiosk, 2);
    const Outcome voted = status(kiosk, {"--zero"});
    EXPECT_EQ(voted.exitCode, 1);
    EXPECT_TRUE(contains(voted.out,
                         "\nПроверка перед голосованием НЕ пройдена:\n"
                         "  - Президент, место 2: счёт 1, а не 0\n"
                         "  - в папке избирателей 2 отметки: начните новые выборы "
                         "(urna-operator new-election)\n"))
        << voted.out;
    // The passed check opens its statement with these words, so a failed check must not print
    // them.
    EXPECT_FALSE(contains(voted.out, "Перед началом голосования,"));
}

TEST(OperatorStatus, HelpAndBadUsage) {
    const Outcome help = runOperator({"status", "--help"}, "");
    EXPECT_EQ(help.exitCode, 0);
    // Only the usage line at the very start is fixed here; the rest of the help may change freely.
    EXPECT_EQ(help.out.rfind("Использование: urna-operator status [--zero] [--password-stdin] "
                             "[--kiosk ПАПКА]\n",
                             0),
              0u);
    // No folder is given, so the unknown option has to be refused on its own. The message goes to
    // the error stream and points to the help.
    const Outcome bad = runOperator({"status", "--bogus"}, "");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err,
              "urna-operator status: неизвестный параметр --bogus\n"
              "Подробнее: urna-operator status --help\n");
    // The folder is given without a closing slash and comes back with one in the message.
    const Outcome missing = runOperator({"status", "--kiosk", "/nonexistent/kiosk"}, "");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "urna-operator status: нет такой папки: /nonexistent/kiosk/\n");
}

}  // namespace
}  // namespace urna
