// urna-operator roll import / export / off and voter NAME on the kiosk folder, and the turnout
// status shows against the roll.
#include <gtest/gtest.h>

#include "base/codec.h"
#include "election_fixture.h"
#include "folder_store/folder_election.h"
#include "folder_store/paths.h"
#include "operator_runner.h"

namespace urna {
namespace {

using test::KioskDir;
using test::Outcome;
using test::runOperator;

// Operands go before the options, so a test gives just what follows "roll", such as {"import",
// sheet}. Tests of a refused sign-in replace the default input.
Outcome roll(const KioskDir& kiosk, const std::vector<std::string>& operands,
             const std::string& input = test::kSignInLines) {
    std::vector<std::string> arguments{"roll"};
    arguments.insert(arguments.end(), operands.begin(), operands.end());
    for (const char* option : {"--kiosk", kiosk.folder().c_str(), "--password-stdin"})
        arguments.emplace_back(option);
    return runOperator(arguments, input);
}

Outcome voter(const KioskDir& kiosk, const std::string& name) {
    return runOperator({"voter", name, "--kiosk", kiosk.folder(), "--password-stdin"},
                       test::kSignInLines);
}

// The exact bytes an import must store and an export must print: a UTF-8 byte order mark, a
// header, commas and CRLF line ends. The second test writes it as the roll that failed commands
// must leave alone. The escape \xBF ends at the "n" of "name"; a header starting with a digit or a
// letter from a to f would be swallowed by it.
constexpr const char* kStoredRoll =
    "\xEF\xBB\xBFname,class\r\n"
    "Иванов Иван,5А\r\n"
    "Петрова Анна,5А\r\n"
    "Ёлкин Пётр,6Б\r\n";

// What a spreadsheet set to Russian saves: windows-1251, ";", empty rows, blanks around names.
TEST(VoterRoll, ImportFromASpreadsheetThenExportStatusVoterAndOff) {
    KioskDir kiosk;
    test::setSignIn(kiosk);
    const std::string sheet = kiosk.path("sheet.csv");
    // Three names in two classes must come out of this: the header and the ";;" row count for
    // nothing, the blanks in " Иванов  Иван " shrink to one between the words, and the empty third
    // column after "Петрова Анна;5А" is accepted.
    test::writeFileBytes(sheet, utf8ToCp1251("Имя;Класс\r\n;;\r\n Иванов  Иван ;5А\r\n"
                                             "Петрова Анна;5А;\r\nЁлкин Пётр;6Б\r\n"));
    Outcome outcome = roll(kiosk, {"import", sheet});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // The whole of stderr is compared, so any extra message fails here. Notices go there even on
    // success, which keeps stdout for the roll that "export -" prints.
    EXPECT_EQ(outcome.err, "urna-operator roll: " + sheet +
                               " не в UTF-8: прочитан в кодировке windows-1251\n"
                               "Список избирателей загружен из " +
                               sheet + ": 3 имени, 2 класса\n");
    EXPECT_NE(outcome.journal.find("urna-operator: voter roll stored: 3 names\n"),
              std::string::npos)
        << outcome.journal;
    EXPECT_EQ(test::readFileBytes(voterRollPath(kiosk.exePath())), kStoredRoll);
    outcome = roll(kiosk, {"export", "-"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, kStoredRoll);

    FolderElection store(kiosk.exePath());
    // Checks in through the store itself, in capitals, so the turnout below holds only if the
    // roll's "Иванов Иван" is matched regardless of case: 1 of 3 is 33%, and 1 of 2 in 5А is 50%.
    ASSERT_TRUE(store.checkIn("ИВАНОВ ИВАН").accepted);
    outcome = runOperator({"status", "--kiosk", kiosk.folder()}, "");
    EXPECT_NE(outcome.out.find("Отметилось избирателей: 1\n"
                               "Явка по списку избирателей: 1 из 3 (33%)\n"
                               "  5А: 1 из 2 (50%)\n"
                               "  6Б: 0 из 1 (0%)\n"),
              std::string::npos)
        << outcome.out;

    struct Case {
        std::string name;
        int exitCode;
        std::string answer;
    };
    // The first answer uses the roll's spelling, not the typed one. The third shows that "е" does
    // not stand for "ё": "Елкин Петр" misses "Ёлкин Пётр" and exits with 1, though the answer is
    // still on stdout.
    const Case cases[] = {
        {"иванов  иван", 0, "«Иванов Иван» (5А): отметился\n"},
        {"Петрова Анна", 0, "«Петрова Анна» (5А): не отметился\n"},
        {"Елкин Петр", 1, "Имени «Елкин Петр» нет в списке избирателей: киоск его не примет\n"},
    };
    for (const Case& c : cases) {
        outcome = voter(kiosk, c.name);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << outcome.err;
        EXPECT_EQ(outcome.out, c.answer);
    }

    outcome = roll(kiosk, {"off"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "Список избирателей снят: киоск принимает любое имя\n");
    EXPECT_FALSE(test::fileExists(voterRollPath(kiosk.exePath())));
    // The name refused a moment ago is now merely not checked in. With no roll to take a spelling
    // or class from, the answer repeats the name as typed.
    EXPECT_EQ(voter(kiosk, "Елкин Петр").out, "«Елкин Петр»: не отметился\n");
    // Taking the roll off keeps the check-ins: the one made above is still found.
    EXPECT_EQ(voter(kiosk, "иванов иван").out, "«иванов иван»: отметился\n");
    EXPECT_EQ(runOperator({"status", "--kiosk", kiosk.folder()}, "").out.find("Явка"),
              std::string::npos);
    EXPECT_EQ(roll(kiosk, {"export", "-"}).err,
              "urna-operator roll: список избирателей не задан\n");
}

TEST(VoterRoll, ABadFileOrAWrongPasswordStoresNothing) {
    KioskDir kiosk;
    test::setSignIn(kiosk);
    // A roll is in place beforehand, so a failed command that overwrote or removed it would show
    // in the byte comparison further down.
    test::writeFileBytes(voterRollPath(kiosk.exePath()), kStoredRoll);
    const std::string file = kiosk.path("roll.csv");
    struct Case {
        std::string content;
        std::string error;
    };
    // The first pair differs in case and blanks yet counts as a duplicate; the message quotes the
    // second name with its blanks collapsed but its letters as typed. In the last, a header and an
    // empty row leave zero names, which is an error rather than an empty roll.
    const Case cases[] = {
        {"Иванов Иван\nиванов  ИВАН\n",
         "строка 2: имя «иванов ИВАН» уже есть в строке 1 "
         "(большие и малые буквы не различаются)"},
        {"Иванов Иван,5А,лишнее\n",
         "строка 1: лишний столбец 3 «лишнее»: в строке только имя "
         "и класс"},
        {"Иванов Иван\n,5А\n", "строка 2: имя пусто"},
        {"name,class\n;;\n", "в файле нет ни одного имени"},
    };
    for (const Case& c : cases) {
        test::writeFileBytes(file, c.content);
        const Outcome outcome = roll(kiosk, {"import", file});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, "urna-operator roll: " + file + ", " + c.error +
                                   "\nurna-operator roll: ничего не записано\n");
    }
    // This file is valid, so only the wrong password can make the import fail.
    test::writeFileBytes(file, "Сидоров Сидор\n");
    const Outcome wrong = roll(kiosk, {"import", file}, "admin\nwrong\n");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(wrong.err,
              "urna-operator roll: логин или пароль оператора неверны; ничего не изменено\n");
    EXPECT_EQ(roll(kiosk, {"off"}, "admin\nwrong\n").exitCode, 1);
    EXPECT_EQ(voter(kiosk, "x").exitCode, 1);
    // One comparison covers every refused import and the refused "off" above.
    EXPECT_EQ(test::readFileBytes(voterRollPath(kiosk.exePath())), kStoredRoll);

    // status names a roll file it cannot read, and shows the rest.
    test::writeFileBytes(voterRollPath(kiosk.exePath()), "\"Иванов\n");
    // Exit code 1 reports the damaged roll, while the check-in count, which does not depend on it,
    // is still printed.
    const Outcome status = runOperator({"status", "--kiosk", kiosk.folder()}, "");
    EXPECT_EQ(status.exitCode, 1);
    EXPECT_NE(status.out.find("Отметилось избирателей: 0\n"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("Список избирателей не прочитан: Список избирателей " +
                              voterRollPath(kiosk.exePath()) +
                              " испорчен: строка 1: кавычка не закрыта\n"),
              std::string::npos)
        << status.out;

    // Wrong usage exits with 2, apart from the 1 of a command that failed: an operand too many,
    // one missing, and an unknown action.
    for (const std::vector<std::string>& usage :
         {std::vector<std::string>{"off", "x"}, std::vector<std::string>{"import"},
          std::vector<std::string>{"print", "x"}})
        EXPECT_EQ(roll(kiosk, usage).exitCode, 2);
}

}  // namespace
}  // namespace urna
