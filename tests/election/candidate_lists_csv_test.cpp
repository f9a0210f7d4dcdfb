// urna-operator lists export / lists import: the six lists through a spreadsheet and back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "election_fixture.h"
#include "operator_runner.h"
#include "support/kiosk_process.h"

namespace urna {
namespace {

using test::KioskDir;
using test::Outcome;
using test::runOperator;

// Gives 0 when stat fails. A file replaced by a new one gets another inode even if the bytes are
// the same.
ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Exporting runs without a password and with empty input; the first test exports from a kiosk
// where no sign-in was set.
Outcome exportTo(const KioskDir& kiosk, const std::string& file) {
    return runOperator({"lists", "export", file, "--kiosk", kiosk.folder()}, "");
}

// The login and password go in as two lines of input, so a test that expects success calls
// setSignIn on the kiosk first. A caller passes its own input to try wrong credentials.
Outcome importFrom(const KioskDir& kiosk, const std::string& file,
                   const std::string& input = test::kSignInLines) {
    return runOperator({"lists", "import", file, "--kiosk", kiosk.folder(), "--password-stdin"},
                       input);
}

// A byte-order mark, the header, then ten rows for a post that has a list, with # in the free
// slots; the four posts without a list get no rows. A name with a comma is put in quotes, and
// quotes inside a name are doubled as well: Сидоров "Младший" Пётр becomes "Сидоров ""Младший""
// Пётр". The \xBF escape ends at the p of post because p is no hex digit; a letter from a to f
// there would be taken into the escape.
constexpr const char* kExported =
    "\xEF\xBB\xBFpost,slot,name\r\n"
    "Президент,1,Иванов Иван\r\n"
    "Президент,2,\"Петрова, Анна\"\r\n"
    "Президент,3,\"Сидоров \"\"Младший\"\" Пётр\"\r\n"
    "Президент,4,#\r\n"
    "Президент,5,#\r\n"
    "Президент,6,#\r\n"
    "Президент,7,#\r\n"
    "Президент,8,#\r\n"
    "Президент,9,#\r\n"
    "Президент,10,#\r\n"
    "Министр физкультуры,1,Ёлкина Ёлка\r\n"
    "Министр физкультуры,2,#\r\n"
    "Министр физкультуры,3,#\r\n"
    "Министр физкультуры,4,#\r\n"
    "Министр физкультуры,5,#\r\n"
    "Министр физкультуры,6,#\r\n"
    "Министр физкультуры,7,#\r\n"
    "Министр физкультуры,8,#\r\n"
    "Министр физкультуры,9,#\r\n"
    "Министр физкультуры,10,#\r\n";

// Goes round twice: store, export, import into another kiosk, export from there. Comparing the
// candidate files as well as the CSV catches a loss that export and import would both make in the
// same way.
TEST(CandidateListsCsv, ExportThenImportIsTheIdentity) {
    KioskDir kiosk;
    test::storeList(kiosk, PostId::Prezident,
                    {"Иванов Иван", "Петрова, Анна", "Сидоров \"Младший\" Пётр"});
    test::storeList(kiosk, PostId::Fculture, {"Ёлкина Ёлка"});
    const std::string csv = kiosk.path("lists.csv");
    const Outcome exported = exportTo(kiosk, csv);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(test::readFileBytes(csv), kExported);

    // Into a fresh kiosk: the candidate files come out byte for byte as the setup pages wrote them.
    KioskDir fresh;
    test::setSignIn(fresh);
    const Outcome imported = importFrom(fresh, csv);
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.out, "");
    // The report counts names and not rows: Президент has ten rows in the file, seven of them #,
    // and is reported as 3. The noun follows the number: кандидата after 3, кандидат after 1.
    EXPECT_EQ(imported.err, "Списки кандидатов загружены из " + csv +
                                ":\n  Президент: 3 кандидата, счета обнулены\n"
                                "  Министр физкультуры: 1 кандидат, счета обнулены\n");
    for (const char* file : {"urnakandidat1.ini", "urnakandidat2.ini"})
        EXPECT_EQ(test::readFileBytes(fresh.path(file)), test::readFileBytes(kiosk.path(file)));
    // No row names a post of page 3, so its file must not appear, not even filled with #.
    EXPECT_FALSE(test::fileExists(fresh.path("urnakandidat3.ini")));
    ASSERT_EQ(exportTo(fresh, fresh.path("again.csv")).exitCode, 0);
    EXPECT_EQ(test::readFileBytes(fresh.path("again.csv")), kExported);
}

TEST(CandidateListsCsv, ImportTakesPostsByIdentifierInAnyCaseAndKeepsTheOthers) {
    KioskDir kiosk;
    test::setSignIn(kiosk);
    // Both posts are on page 1 and share one candidate file, so replacing the list of Prezident
    // must carry over that of MinObr.
    test::storeList(kiosk, PostId::Prezident, {"Старый Кандидат"});
    test::storeList(kiosk, PostId::MinObr, {"Оставшийся Министр"});
    // Semicolons, as a spreadsheet set to Russian writes, no byte-order mark, names given by
    // identifier and in another letter case, blanks around a name dropped.
    const std::string csv = kiosk.path("lists.csv");
    // Slot 2 comes before slot 1, and the two rows name one post in two ways, by identifier and by
    // title in capitals. The slot number decides the place, not the order of the rows.
    test::writeFileBytes(csv,
                         "post;slot;name\nprezident;2;  Новая Кандидатка \nПРЕЗИДЕНТ;1;Новый\n");
    const Outcome outcome = importFrom(kiosk, csv);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;

    // The new list replaces the old one whole: slots 3 to 10, which the file leaves out, become #,
    // and the old name in slot 1 is gone. Slot 1 is index 0.
    CandidateList expected;
    expected.fill("#");
    expected[0] = utf8ToCp1251("Новый");
    expected[1] = utf8ToCp1251("Новая Кандидатка");
    PageCandidates names;
    readPageCandidates(kiosk.exePath(), ElectionPage::Page1, names);
    EXPECT_EQ(names[0], expected);
    EXPECT_EQ(names[1][0], utf8ToCp1251("Оставшийся Министр"));
}

// New lists zero their posts' counts, and a voter's marker outlives the list it was used on: once
// anyone has checked in or voted, only an archived election makes way for new lists. The same
// lists again are harmless at any time.
TEST(CandidateListsCsv, ImportIsRefusedOnceTheElectionIsUnderWay) {
    const struct {
        const char* what;
        void (*underWay)(const KioskDir&);
    } cases[] = {
        {"a check-in", [](const KioskDir& kiosk) { test::checkIn(kiosk, 1); }},
        {"votes",
         [](const KioskDir& kiosk) {
             // The votes are for Kraeved, while other.csv below names only Президент: votes on one
             // post block new lists for the others too. The counts go by slot, so slot 1 has none
             // and slot 2 has three.
             test::storeCounts(kiosk, PostId::Kraeved, {0, 3});
             test::checkIn(kiosk, 3);
         }},
        // Zeroing it would lose what the file holds.
        {"a count that is no number",
         [](const KioskDir& kiosk) {
             const PostInfo& kraeved = postInfo(PostId::Kraeved);
             IniFile file(tallyFilePath(kiosk.exePath(), kraeved.page));
             // Slot 2 has the key Ident1. The value goes in as text through IniFile because it
             // must not be a number.
             file.WriteString(kraeved.tallySection, slotKey(2), "3a");
             file.release();
         }},
    };
    for (const auto& c : cases) {
        KioskDir kiosk;
        test::setSignIn(kiosk);
        test::storeList(kiosk, PostId::Prezident, {"Иванов Иван"});
        test::storeList(kiosk, PostId::Kraeved, {"Орлов Олег", "Смирнов Юрий"});
        c.underWay(kiosk);
        // Export still works with the election under way. Both CSV files lie inside the kiosk
        // folder, so they are made before the snapshot; written later, they would show up as a
        // difference themselves.
        const std::string same = kiosk.path("same.csv");
        ASSERT_EQ(exportTo(kiosk, same).exitCode, 0) << c.what;
        const std::string other = kiosk.path("other.csv");
        test::writeFileBytes(other, "post,slot,name\nПрезидент,1,Петрова Анна\n");
        const std::map<std::string, std::string> before = test::filesUnder(kiosk.folder());
        // Page 3 holds the list of Kraeved, which same.csv repeats. Saving it again would leave
        // equal bytes and pass the snapshot comparison, so the inode is kept as well.
        const ino_t candidates = inodeOf(kiosk.path("urnakandidat3.ini"));

        const Outcome refused = importFrom(kiosk, other);
        EXPECT_EQ(refused.exitCode, 1) << c.what;
        EXPECT_EQ(refused.err,
                  "urna-operator lists: Голосование уже идёт: сначала urna-operator new-election "
                  "--keep-lists.\n")
            << c.what;
        EXPECT_EQ(test::filesUnder(kiosk.folder()), before) << c.what;

        // Exported and imported again: nothing is written, no count is zeroed.
        const Outcome again = importFrom(kiosk, same);
        EXPECT_EQ(again.exitCode, 0) << c.what << again.err;
        EXPECT_EQ(again.err, "Списки кандидатов из " + same +
                                 " совпадают с записанными: ничего не изменено, счета не "
                                 "обнулены\n")
            << c.what;
        EXPECT_EQ(test::filesUnder(kiosk.folder()), before) << c.what;
        EXPECT_EQ(inodeOf(kiosk.path("urnakandidat3.ini")), candidates) << c.what;
    }
}

// The way the refusal names: the election goes to the archive whole, the lists stay, and the new
// ones are taken.
TEST(CandidateListsCsv, ImportAfterANewElectionThatKeptTheLists) {
    KioskDir kiosk;
    test::setSignIn(kiosk);
    test::storeList(kiosk, PostId::Prezident, {"Иванов Иван"});
    test::storeCounts(kiosk, PostId::Prezident, {2});
    test::checkIn(kiosk, 2);
    const std::string csv = kiosk.path("lists.csv");
    test::writeFileBytes(csv, "post,slot,name\nПрезидент,1,Петрова Анна\n");
    // The refusal is asserted first: without it, the success below would not show that archiving
    // made the difference.
    ASSERT_EQ(importFrom(kiosk, csv).exitCode, 1);

    // With --keep-lists Иванов Иван stays in slot 1, so the import below replaces a stored list
    // and does not merely fill an empty one.
    const Outcome archived =
        runOperator({"new-election", "--keep-lists", "--kiosk", kiosk.folder(), "--password-stdin"},
                    test::kSignInLines);
    ASSERT_EQ(archived.exitCode, 0) << archived.err;
    const Outcome imported = importFrom(kiosk, csv);
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    PageCandidates names;
    readPageCandidates(kiosk.exePath(), ElectionPage::Page1, names);
    EXPECT_EQ(names[0][0], utf8ToCp1251("Петрова Анна"));
}

// new-election killed halfway: some of the old election is in the archive, the rest in place.
// Lists stored now would be archived as the old election's.
TEST(CandidateListsCsv, ImportWaitsForAnUnfinishedMoveToTheArchive) {
    KioskDir kiosk;
    test::setSignIn(kiosk);
    test::storeList(kiosk, PostId::Prezident, {"Иванов Иван"});
    const std::string archive = kiosk.path("archive/2026-12-22_12-00-00/");
    std::filesystem::create_directories(archive + "voters");
    // A record as a killed run would leave it, with state=moving and a file still listed. There
    // are no votes or check-ins here, so the unfinished move has to stop the import by itself.
    test::writeFileBytes(archive + "move.txt",
                         "urna new-election\nstate=moving\nkeep-lists=no\nfile=urnacount1.ini\n");
    const std::string csv = kiosk.path("lists.csv");
    test::writeFileBytes(csv, "post,slot,name\nПрезидент,1,Петрова Анна\n");
    const std::map<std::string, std::string> before = test::filesUnder(kiosk.folder());

    const Outcome refused = importFrom(kiosk, csv);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "urna-operator lists: перенос прошлых выборов в архив " + archive +
                               " не закончен: запустите urna-operator new-election ещё раз; "
                               "ничего не изменено\n");
    EXPECT_EQ(test::filesUnder(kiosk.folder()), before);
}

TEST(CandidateListsCsv, ABadRowIsNamedAndNothingIsWritten) {
    const std::string header = "post,slot,name\r\n";
    const struct {
        const char* what;
        std::string rows;
        std::string error;
    } cases[] = {
        {"unknown post", "Президент,1,Иванов\r\nДиректор,1,Петров\r\n",
         "строка 3: неизвестный пост «Директор»"},
        {"slot out of range", "Президент,11,Иванов\r\n",
         "строка 2: место «11» не число от 1 до 10 (на пост не больше десяти имён)"},
        {"slot not a number", "Президент,первое,Иванов\r\n",
         "строка 2: место «первое» не число от 1 до 10 (на пост не больше десяти имён)"},
        {"slot twice", "Президент,1,Иванов\r\nМинистр культуры,1,Орлов\r\nPrezident,1,Петров\r\n",
         "строка 4: Президент, место 1 уже задано в строке 2"},
        {"outside windows-1251", "Президент,1,Ivanov ☺\r\n",
         "строка 2: в имени есть знак «☺» (U+263A), которого нет в кодировке windows-1251"},
        {"Kazakh", "Президент,1,Ұлан Қасым\r\n",
         "строка 2: в имени есть знак «Ұ» (U+04B0), которого нет в кодировке windows-1251"},
        {"line break in a name", "Президент,1,\"Иванов\r\nИван\"\r\n",
         "строка 2: имя занимает больше одной строки"},
        {"empty name", "Президент,1,  \r\n", "строка 2: имя пусто (для пустого места пишите «#»)"},
        {"quoted name", "Президент,1,\"\"\"Иванов\"\"\"\r\n",
         "строка 2: имя целиком в кавычках: киоск показал бы его без них"},
        {"too long", "Президент,1," + std::string(2048, 'a') + "\r\n",
         "строка 2: имя длиннее 2047 знаков"},
        {"too few fields", "Президент,1\r\n",
         "строка 2: ожидается три поля (post, slot, name), а их 2"},
        {"an extra column", "Президент,1,Иванов,7 «А»\r\n",
         "строка 2: лишний столбец 4 «7 «А»»: в строке только post, slot и name"},
        {"an extra column after an empty one", "Президент,1,Иванов,,примечание\r\n",
         "строка 2: лишний столбец 5 «примечание»: в строке только post, slot и name"},
        {"a name twice on a post",
         "Президент,1,Иванов Иван\r\nПрезидент,2,#\r\n"
         "Министр культуры,1,Иванов Иван\r\nПрезидент,3, иванов ИВАН\r\n",
         "строка 5: имя «иванов ИВАН» у поста Президент уже есть в строке 2 (большие и малые "
         "буквы не различаются)"},
        {"Ё in another case", "Министр культуры,1,Ёлкина\r\nМинистр культуры,2,ёЛКИНА\r\n",
         "строка 3: имя «ёЛКИНА» у поста Министр культуры уже есть в строке 2 (большие и малые "
         "буквы не различаются)"},
        {"open quote", "Президент,1,\"Иванов\r\n", "строка 2: кавычка не закрыта"},
        {"no header", "", "строка 1: первой должна идти строка заголовка post,slot,name"},
        {"header only", "", "в файле нет ни одного кандидата"},
    };
    for (const auto& bad : cases) {
        KioskDir kiosk;
        test::setSignIn(kiosk);
        // The stored list and the count of 7 give the import something to spoil. The expected
        // error is still that of the row and not that of an election under way, so the file's own
        // errors are reported first.
        test::storeList(kiosk, PostId::Prezident, {"Старый Кандидат"});
        test::storeCounts(kiosk, PostId::Prezident, {7});
        const std::string csv = kiosk.path("lists.csv");
        const bool withHeader = std::string(bad.what) != "no header";
        test::writeFileBytes(csv, (withHeader ? header : "Президент,1,Иванов\r\n") + bad.rows);
        const std::map<std::string, std::string> before = test::filesUnder(kiosk.folder());

        const Outcome outcome = importFrom(kiosk, csv);
        EXPECT_EQ(outcome.exitCode, 1) << bad.what;
        EXPECT_EQ(outcome.err, "urna-operator lists: " + csv + ", " + bad.error +
                                   "\nurna-operator lists: ничего не записано\n")
            << bad.what;
        EXPECT_EQ(test::filesUnder(kiosk.folder()), before) << bad.what;
    }
}

// What a spreadsheet set to Russian saves as plain "CSV": windows-1251, semicolons, empty rows of
// separators and every row as wide as the sheet.
TEST(CandidateListsCsv, ImportReadsAWindows1251SheetWithEmptyRows) {
    KioskDir kiosk;
    test::setSignIn(kiosk);
    const std::string csv = kiosk.path("lists.csv");
    // The row of separators ahead of the header is skipped, as are the empty rows further down.
    // The trailing semicolon makes a fourth field, allowed because it is empty. Щукин; Эдуард
    // keeps its semicolon because it is in quotes.
    test::writeFileBytes(csv, utf8ToCp1251(";;\r\n"
                                           "post;slot;name;\r\n"
                                           "Президент;1;Ёлкина Юлия;\r\n"
                                           ";;;\r\n"
                                           "\r\n"
                                           "Президент;2;\"Щукин; Эдуард\";\r\n"
                                           ";;;\r\n"));
    const Outcome outcome = importFrom(kiosk, csv);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "urna-operator lists: " + csv +
                               " не в UTF-8: прочитан в кодировке windows-1251\n"
                               "Списки кандидатов загружены из " +
                               csv + ":\n  Президент: 2 кандидата, счета обнулены\n");
    PageCandidates names;
    readPageCandidates(kiosk.exePath(), ElectionPage::Page1, names);
    EXPECT_EQ(names[0][0], utf8ToCp1251("Ёлкина Юлия"));
    EXPECT_EQ(names[0][1], utf8ToCp1251("Щукин; Эдуард"));
    EXPECT_EQ(names[0][2], "#");

    // The same sheet's errors name the lines of the file, empty ones counted.
    test::writeFileBytes(csv, utf8ToCp1251("post;slot;name\r\n;;\r\nПрезидент;1;Ёлкина\r\n"
                                           "Президент;2;ЁЛКИНА;5 «Б»\r\n"));
    const Outcome refused = importFrom(kiosk, csv);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find(csv + ", строка 4: лишний столбец 4 «5 «Б»»"), std::string::npos)
        << refused.err;
}

TEST(CandidateListsCsv, EveryBadRowIsNamedAtOnce) {
    KioskDir kiosk;
    test::setSignIn(kiosk);
    const std::string csv = kiosk.path("lists.csv");
    test::writeFileBytes(csv, "post,slot,name\nПрезидент,0,А\nПрезидент,1,Б\nМэр,1,В\n");
    const Outcome outcome = importFrom(kiosk, csv);
    EXPECT_EQ(outcome.exitCode, 1);
    // Errors come in the order of the rows, each with the command's prefix and the file name, and
    // the closing line is printed once.
    EXPECT_EQ(outcome.err, "urna-operator lists: " + csv +
                               ", строка 2: место «0» не число от 1 до 10 (на пост не больше "
                               "десяти имён)\nurna-operator lists: " +
                               csv +
                               ", строка 4: неизвестный пост «Мэр»\nurna-operator lists: ничего "
                               "не записано\n");
    EXPECT_FALSE(test::fileExists(kiosk.path("urnakandidat1.ini")));
}

TEST(CandidateListsCsv, ImportIsRefusedUnderARunningKioskAndWithoutThePassword) {
    KioskDir kiosk;
    test::setSignIn(kiosk);
    const std::string csv = kiosk.path("lists.csv");
    test::writeFileBytes(csv, "post,slot,name\nПрезидент,1,Иванов\n");

    // The answer does not tell whether the login or the password was wrong. This comes before the
    // kiosk is started, so a running kiosk cannot be the cause of the refusal.
    const Outcome wrong = importFrom(kiosk, csv, "admin\nwrong\n");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(wrong.err,
              "urna-operator lists: логин или пароль оператора неверны; ничего не изменено\n");

    test::KioskProcess running(kiosk);
    // The import must find the folder already locked. Without the wait it could run before the
    // kiosk has its lock and be accepted.
    ASSERT_TRUE(running.waitUntilLocked());
    const Outcome refused = importFrom(kiosk, csv);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "urna-operator lists: на папке " + kiosk.folder() +
                               " работает киоск: закройте его главное окно и повторите; ничего "
                               "не изменено\n");
    EXPECT_FALSE(test::fileExists(kiosk.path("urnakandidat1.ini")));
    EXPECT_FALSE(test::fileExists(kiosk.path("urnacount1.ini")));
}

TEST(CandidateListsCsv, BadUsage) {
    // No action, an action without a file, and an unknown action. None of them names a kiosk, so
    // the usage is judged from the words alone; it exits with 2, where the refused imports above
    // exit with 1.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"lists"}, std::vector<std::string>{"lists", "export"},
          std::vector<std::string>{"lists", "print", "x.csv"}}) {
        const Outcome outcome = runOperator(wrong, "");
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.err,
                  "urna-operator lists: ожидается lists export ФАЙЛ или lists import ФАЙЛ\n"
                  "Подробнее: urna-operator lists --help\n");
    }
}

}  // namespace
}  // namespace urna
