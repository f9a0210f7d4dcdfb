// urna-operator report: the protocol in PDF, read back with poppler's tools, and the CSV byte for
// byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "election/election_state.h"
#include "election_fixture.h"
#include "folder_store/paths.h"
#include "operator_runner.h"

namespace urna {
namespace {

using test::KioskDir;
using test::Outcome;
using test::runOperator;

// The standard output of a poppler tool run on the PDF.
std::string popplerOutput(const std::string& tool, const std::string& pdf) {
    // pdftotext needs "-" to print to standard output instead of writing a text file; pdffonts
    // prints there by itself.
    const std::string command = tool + " '" + pdf + "'" + (tool == "pdftotext" ? " -" : "");
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, got);
        pclose(pipe);
    }
    return output;
}

// pdftotext without -layout gives the words of each drawn line in reading order; runs of blanks
// and line breaks are folded to one blank so that wrapped names compare whole.
std::string pdfText(const std::string& pdf) {
    // Leading blanks are dropped and one trailing blank may remain: "Иванов\n Иван\f" becomes
    // "Иванов Иван ". Expected texts in the tests are therefore written with single blanks, even
    // across table cells and headings.
    std::string folded;
    for (const char c : popplerOutput("pdftotext", pdf)) {
        // These are ASCII bytes, which never occur inside a multi-byte UTF-8 character, so walking
        // byte by byte cannot split a Cyrillic letter. The form feed counts as a blank so that
        // text running over a page break stays joined.
        const bool blank = c == ' ' || c == '\n' || c == '\f';
        if (!blank)
            folded += c;
        else if (!folded.empty() && folded.back() != ' ')
            folded += ' ';
    }
    return folded;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The names are long enough to wrap in the table, and the number at the end keeps the ten apart.
const std::vector<std::string> kLongNames = [] {
    std::vector<std::string> names;
    for (int n = 1; n <= 10; ++n) {
        names.push_back("Константинопольская-Преображенская Александра-Виктория Вячеславовна " +
                        std::to_string(n));
    }
    return names;
}();

// A tie for President, no votes for Education, ten long names for Culture, one name each for
// the others.
void buildElection(const KioskDir& kiosk) {
    test::setSignIn(kiosk);
    // This comes first because the lists and counts stored below replace the ones it writes for
    // their posts.
    test::listAndZeroEveryPost(kiosk);
    test::storeList(kiosk, PostId::Prezident, {"Иванов Иван", "Петрова Анна", "Сидоров Пётр"});
    // The votes add up to 12, the number of voters checked in below, so nobody skipped this post.
    // The shares follow: 5 of 12 is 41,7 % and 2 of 12 is 16,7 %.
    test::storeCounts(kiosk, PostId::Prezident, {5, 5, 2});
    test::storeList(kiosk, PostId::MinObr, {"Кузнецов Олег", "Орлова Мария"});
    // With no votes there is no total to divide by; the protocol is expected to show a dash for
    // the share and to name no leader.
    test::storeCounts(kiosk, PostId::MinObr, {0, 0});
    test::storeList(kiosk, PostId::Mculture, kLongNames);
    // These also add up to 12. A larger sum would exceed the voters and turn the report's exit
    // code from 0 to 1.
    test::storeCounts(kiosk, PostId::Mculture, {3, 2, 1, 1, 1, 1, 1, 1, 1, 0});
    test::storeList(kiosk, PostId::Obp, {"Смирнов Юрий"});
    // 9 votes of 12 voters leave 3 who did not vote for this post, the figure the protocol must
    // print.
    test::storeCounts(kiosk, PostId::Obp, {9});
    // One voter gets a recognisable name so that a test can look for it in the protocol. With the
    // 11 below, 12 voters are checked in.
    writeVoterMarker(kiosk.exePath(), "Тайный Голосующий");
    test::checkIn(kiosk, 11);
}

TEST(OperatorReport, TheProtocolCarriesEveryPostItsLeaderAndTheSignatures) {
    KioskDir kiosk;
    buildElection(kiosk);
    const std::string pdf = kiosk.path("protocol.pdf");
    const Outcome outcome = runOperator(
        {"report", "--kiosk", kiosk.folder(), "--pdf", pdf, "--title", "Выборы 7 «Б» класса"}, "");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    // Compared whole, so that a warning about the election would fail the test too. Messages go to
    // standard error, and standard output stays empty.
    EXPECT_EQ(outcome.err, "Протокол записан в " + pdf + "\n");
    const std::string text = pdfText(pdf);

    // Each part is a stretch of the folded text, so it checks the order of heading, table, leader
    // line and totals as well as the words. The number who skipped a post is voters less votes: 12
    // - 0 = 12 for Education, 12 - 9 = 3 for the post with one name.
    for (const std::string& part : {
             std::string("Выборы 7 «Б» класса Дата и время отчёта: "),
             "Папка киоска: " + kiosk.folder(),
             std::string(
                 "Президент № Кандидат Голоса Доля 1 Иванов Иван 5 41,7 % 2 Петрова Анна "
                 "5 41,7 % 3 Сидоров Пётр 2 16,7 % Ничья: Иванов Иван, Петрова Анна — у каждого "
                 "5 голосов. Голосов за пост: 12. Отметились, но не голосовали за этот "
                 "пост: 0."),
             std::string("Министр образования № Кандидат Голоса Доля 1 Кузнецов Олег 0 — 2 "
                         "Орлова Мария 0 — Голосов за этот пост нет: лидера нет. Голосов за пост: "
                         "0. Отметились, но не голосовали за этот пост: 12."),
             std::string("Лидер: Смирнов Юрий — 9 голосов. Голосов за пост: 9. Отметились, но не "
                         "голосовали за этот пост: 3."),
             std::string("Отметилось избирателей: 12"),
             std::string("Председатель избирательной комиссии подпись фамилия, инициалы"),
             std::string("Страница 1 из 2"),
             std::string("Страница 2 из 2"),
         }) {
        EXPECT_TRUE(contains(text, part)) << part << "\n---\n" << text;
    }
    for (const std::string& name : kLongNames)
        EXPECT_TRUE(contains(text, name)) << name;
    // The word for votes has to agree with the number: "3 голоса" here, "5 голосов" and "9
    // голосов" above.
    EXPECT_TRUE(contains(text, "Лидер: " + kLongNames[0] + " — 3 голоса."));
    EXPECT_FALSE(contains(text, "Тайный")) << "no voter's name is ever reported";
    // The capital letter matters: the voters stored by checkIn are named "Избиратель 1" and so on,
    // while the protocol's own wording has the word in lower case.
    EXPECT_FALSE(contains(text, "Избиратель"));

    // Every font is embedded, and there is at least one.
    const std::string fonts = popplerOutput("pdffonts", pdf);
    int fontLines = 0;
    // pdffonts prints a heading, a line of dashes and then one line per font. The walk starts at
    // the line break after the dashes, and at stands on the break before each font's line. If
    // there are no dashes the first find gives npos, the loop is skipped and the count stays 0.
    for (size_t at = fonts.find('\n', fonts.find("----"));
         at != std::string::npos && at + 1 < fonts.size(); at = fonts.find('\n', at + 1)) {
        const std::string line = fonts.substr(at + 1, fonts.find('\n', at + 1) - at - 1);
        if (line.empty())
            continue;
        ++fontLines;
        EXPECT_TRUE(contains(line, " yes ")) << line;
    }
    // The count guards the loop: with no output from pdffonts there would be no line to fail on.
    EXPECT_GT(fontLines, 0) << fonts;
}

// With a voter roll the protocol shows the turnout against it, by class, below the voters.
TEST(OperatorReport, TheProtocolShowsTurnoutAgainstTheRoll) {
    KioskDir kiosk;
    buildElection(kiosk);
    // The roll names two voters who checked in and one who did not: 2 of 3 is 67%, 7Б has 2 of 2
    // and 7А has 0 of 1. The other ten of the 12 checked in are not on the roll, so they count
    // among the voters but not in the turnout.
    test::writeFileBytes(
        voterRollPath(kiosk.exePath()),
        "name,class\r\nИзбиратель 1,7Б\r\nИзбиратель 2,7Б\r\nОтсутствующий,7А\r\n");
    const std::string pdf = kiosk.path("protocol.pdf");
    const Outcome outcome = runOperator({"report", "--kiosk", kiosk.folder(), "--pdf", pdf}, "");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // The closing word "Протокол" belongs to what follows the turnout; it pins the end of the
    // block, so a further class line would fail the match.
    EXPECT_TRUE(contains(pdfText(pdf),
                         "Отметилось избирателей: 12 Явка по списку избирателей: 2 "
                         "из 3 (67%) 7Б: 2 из 2 (100%) 7А: 0 из 1 (0%) Протокол"))
        << pdfText(pdf);
}

TEST(OperatorReport, TheCsvHoldsOneRowPerCandidateWithCommasOrSemicolons) {
    KioskDir kiosk;
    // Apart from the first, each name holds a character that matters in CSV: a comma, quotation
    // marks or a semicolon.
    test::storeList(kiosk, PostId::Prezident,
                    {"Иванов Иван", "Петрова, Аня", "Сидоров \"Младший\"", "Орлова; Мария"});
    test::storeCounts(kiosk, PostId::Prezident, {3, 4, 1, 2});
    test::storeList(kiosk, PostId::Kraeved, {"Орлов Олег"});
    test::storeCounts(kiosk, PostId::Kraeved, {7});
    test::checkIn(kiosk, 10);
    // A field is quoted when it holds the separator in use or a quotation mark, and inner marks
    // are doubled. So "Петрова, Аня" is quoted in the comma table alone, "Орлова; Мария" in the
    // semicolon table alone, and "Сидоров" in both. The tables begin with the UTF-8 byte-order
    // mark and end each row with CR LF.
    const struct {
        std::vector<std::string> options;
        // An empty table means that the output must equal that of the first case.
        std::string table;
    } cases[] = {
        {{},
         "\xEF\xBB\xBFpost,slot,candidate,votes\r\n"
         "Президент,1,Иванов Иван,3\r\n"
         "Президент,2,\"Петрова, Аня\",4\r\n"
         "Президент,3,\"Сидоров \"\"Младший\"\"\",1\r\n"
         "Президент,4,Орлова; Мария,2\r\n"
         "Министр краеведения,1,Орлов Олег,7\r\n"},
        {{"--separator", ";"},
         "\xEF\xBB\xBFpost;slot;candidate;votes\r\n"
         "Президент;1;Иванов Иван;3\r\n"
         "Президент;2;Петрова, Аня;4\r\n"
         "Президент;3;\"Сидоров \"\"Младший\"\"\";1\r\n"
         "Президент;4;\"Орлова; Мария\";2\r\n"
         "Министр краеведения;1;Орлов Олег;7\r\n"},
        {{"--separator=,"}, ""},  // the default, named
    };
    // Filled by the first case, which names no separator, so that case must stay first in the
    // array.
    std::string commas;
    for (const auto& each : cases) {
        const std::string csv = kiosk.path("results.csv");
        std::vector<std::string> arguments{
            "report", "--kiosk", kiosk.folder(), "--pdf", kiosk.path("p.pdf"), "--csv", csv};
        arguments.insert(arguments.end(), each.options.begin(), each.options.end());
        const Outcome outcome = runOperator(arguments, "");
        // Posts without lists and no sign-in: the table is written all the same.
        ASSERT_EQ(outcome.exitCode, 1) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        // The leading line break requires other lines before these two: the warnings about the
        // missing lists and sign-in are printed first.
        EXPECT_TRUE(contains(outcome.err, "\nПротокол записан в " + kiosk.path("p.pdf") +
                                              "\nТаблица записана в " + csv + "\n"))
            << outcome.err;
        const std::string table = test::readFileBytes(csv);
        // True in the first round alone, since that table is not empty; later rounds leave commas
        // as it is.
        if (commas.empty())
            commas = table;
        EXPECT_EQ(table, each.table.empty() ? commas : each.table);
    }
}

TEST(OperatorReport, ABadTallyStopsItWithTheResultsPagesMessage) {
    KioskDir kiosk;
    buildElection(kiosk);
    // The second value starts with digits but is not a whole number. It must be refused, not read
    // as 12.
    test::writeFileBytes(kiosk.path("urnacount2.ini"),
                         "[MinCulture]\r\nIdent0=3\r\nIdent1=12a\r\n");
    const std::string pdf = kiosk.path("protocol.pdf");
    const Outcome outcome =
        runOperator({"report", "--kiosk", kiosk.folder(), "--pdf", pdf, "--csv", pdf + ".csv"}, "");
    EXPECT_EQ(outcome.exitCode, 1);
    // The first line quotes the bad text, and the second sends the operator to status for the
    // place. Both begin "urna-operator report: ", not "urna-operator: ", so separateJournal leaves
    // them among the messages.
    EXPECT_EQ(outcome.err,
              "urna-operator report: '12a' is not a valid integer value\n"
              "urna-operator report: отчёт не составлен; urna-operator status назовёт файл, пост "
              "и место\n");
    // Neither file may exist, so the tallies have to be read before any output is begun.
    EXPECT_FALSE(test::fileExists(pdf));
    EXPECT_FALSE(test::fileExists(pdf + ".csv"));
}

TEST(OperatorReport, RefusesOptionsThatDoNotFitAndWritesNothing) {
    KioskDir kiosk;
    buildElection(kiosk);
    const std::string pdf = kiosk.path("protocol.pdf");
    // A file already stands at the PDF's path, so the comparison below also shows that a refused
    // run does not overwrite or empty an earlier protocol.
    test::writeFileBytes(pdf, "the protocol printed before");
    // A second name for the same file: comparing the two paths as text would not find the clash.
    std::filesystem::create_symlink(pdf, kiosk.path("link.csv"));
    const struct {
        std::vector<std::string> options;
        std::string error;
    } cases[] = {
        {{"--csv", kiosk.path("x.csv")}, "нужен --pdf ФАЙЛ"},
        {{"--pdf", pdf, "--csv", pdf},
         "--pdf и --csv называют один файл " + pdf + ": протокол и таблицу пишут в разные файлы"},
        {{"--pdf", pdf, "--csv", kiosk.folder() + "./protocol.pdf"},
         "--pdf и --csv называют один файл " + kiosk.folder() +
             "./protocol.pdf: протокол и таблицу пишут в разные файлы"},
        {{"--pdf", pdf, "--csv", kiosk.path("link.csv")},
         "--pdf и --csv называют один файл " + kiosk.path("link.csv") +
             ": протокол и таблицу пишут в разные файлы"},
        {{"--pdf", pdf, "--csv", kiosk.path("x.csv"), "--separator", "\t"},
         "разделитель --separator: «,» или «;»"},
        {{"--pdf", pdf, "--separator", ";"},
         "--separator задаёт разделитель таблицы: нужен и --csv ФАЙЛ"},
    };
    // Paths with their bytes, taken after the old protocol and the link are in place, so that a
    // file added, removed or altered by a refused run makes the maps differ.
    const std::map<std::string, std::string> before = test::filesUnder(kiosk.folder());
    for (const auto& bad : cases) {
        std::vector<std::string> arguments{"report", "--kiosk", kiosk.folder()};
        arguments.insert(arguments.end(), bad.options.begin(), bad.options.end());
        const Outcome outcome = runOperator(arguments, "");
        // Options that do not fit give 2; a report stopped by the election's data, as in the test
        // above, gives 1.
        EXPECT_EQ(outcome.exitCode, 2) << bad.error;
        EXPECT_EQ(outcome.err, "urna-operator report: " + bad.error +
                                   "\nПодробнее: urna-operator report --help\n");
        EXPECT_EQ(test::filesUnder(kiosk.folder()), before) << bad.error;
    }
}

namespace checks {

// All six posts listed and counted, four voters, the sign-in set: no problem at all.
void buildSoundElection(const KioskDir& kiosk) {
    // Votes per post are 2 + 1 = 3, one below the 4 voters. The cases below rely on these figures:
    // each spoils one thing and expects its own line, some with the number 4 in it.
    test::setSignIn(kiosk);
    for (const PostId post : kPosts) {
        test::storeList(kiosk, post, {"Петрова Анна", "Сидоров Пётр"});
        test::storeCounts(kiosk, post, {2, 1});
    }
    test::checkIn(kiosk, 4);
}

// The kiosk folder is known only once the test has made it, so the table of cases writes {folder}
// and this puts the real path in its place. No slash follows the mark in the texts because
// folder() ends with one.
std::string withFolder(std::string text, const KioskDir& kiosk) {
    for (size_t at; (at = text.find("{folder}")) != std::string::npos;)
        text.replace(at, std::string_view("{folder}").size(), kiosk.folder());
    return text;
}

TEST(OperatorChecks, EveryProblemIsNamedInTheStatusAndOnTheProtocol) {
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // kiosk to damage as its argument.
        void (*spoil)(const KioskDir&);
        std::string line;
    } cases[] = {
        {"a folder in place of a candidate file",
         [](const KioskDir& k) {
             // The file has to go first: a folder cannot be created under a name that is taken.
             std::filesystem::remove(k.path("urnakandidat1.ini"));
             std::filesystem::create_directory(k.path("urnakandidat1.ini"));
         },
         "на месте файла {folder}urnakandidat1.ini — папка: он не читается"},
        {"a candidate file deleted",
         [](const KioskDir& k) { std::filesystem::remove(k.path("urnakandidat1.ini")); },
         "нет файла кандидатов {folder}urnakandidat1.ini: имена его постов не заданы"},
        {"every tally file deleted",
         [](const KioskDir& k) {
             // All three files go, but the expected line is checked for just one. It speaks of
             // votes not saved because 4 voters have checked in.
             for (const char* name : {"urnacount1.ini", "urnacount2.ini", "urnacount3.ini"})
                 std::filesystem::remove(k.path(name));
         },
         "нет файла счетов {folder}urnacount2.ini, а избирателей отметилось 4: голоса его постов "
         "не сохранены"},
        {"a byte-order mark hiding the first section",
         [](const KioskDir& k) {
             // The three bytes end up directly before "[Prezident]", so the first line no longer
             // begins with the bracket and the section is not recognised.
             test::writeFileBytes(k.path("urnacount1.ini"),
                                  "\xEF\xBB\xBF" + test::readFileBytes(k.path("urnacount1.ini")));
         },
         "{folder}urnacount1.ini, строка 1: файл начинается с метки порядка байтов UTF-8 (BOM), и "
         "строка «[Prezident]» не читается: сохраните файл в windows-1251 без BOM"},
        {"a section written twice",
         [](const KioskDir& k) {
             test::writeFileBytes(
                 k.path("urnacount3.ini"),
                 test::readFileBytes(k.path("urnacount3.ini")) + "[Obp]\r\nIdent0=7\r\n");
         },
         "{folder}urnacount3.ini, строка 23: раздел «[Obp]» уже есть выше: ключи этого повтора не "
         "читаются"},
        {"a candidate file saved again in UTF-8",
         [](const KioskDir& k) {
             const std::string path = k.path("urnakandidat2.ini");
             // The file's windows-1251 text is rewritten as UTF-8 and will then be read as
             // windows-1251 again, which garbles the names. The expected line makes the same
             // garbled name by passing the UTF-8 literal through cp1251ToUtf8, which takes its
             // bytes for windows-1251.
             test::writeFileBytes(path, cp1251ToUtf8(test::readFileBytes(path)));
         },
         "{folder}urnakandidat2.ini, Министр культуры, место 1: имя «" +
             cp1251ToUtf8("Петрова Анна") +
             "» записано в UTF-8 (это «Петрова Анна»), а читается как windows-1251: сохраните "
             "файл в windows-1251"},
        {"a post without a list",
         [](const KioskDir& k) {
             test::storeList(k, PostId::Kraeved, {});
             // The counts are cleared with the list; the old 2 and 1 would otherwise be votes on
             // empty slots, which is another case below.
             test::storeCounts(k, PostId::Kraeved, {});
         },
         "Министр краеведения: список кандидатов не задан ({folder}urnakandidat3.ini): кнопки "
         "бюллетеня пусты, но принимают голоса"},
        {"votes on an empty slot",
         [](const KioskDir& k) {
             // The post has two names, so the third count falls on an empty slot. The sum 2 + 1 +
             // 1 = 4 does not exceed the 4 voters, which keeps that other problem out of this
             // case.
             test::storeCounts(k, PostId::Obp, {2, 1, 1});
         },
         "{folder}urnacount3.ini, Министр общественного порядка, место 3: за пустое место «#» "
         "записано голосов: 1"},
        {"more votes than voters",
         [](const KioskDir& k) {
             // 4 + 1 = 5 votes against 4 voters, the smallest excess there can be.
             test::storeCounts(k, PostId::Prezident, {4, 1});
         },
         "Президент: голосов за пост 5 больше, чем отметившихся избирателей (4): голоса без "
         "отметки или файлы двух разных выборов"},
    };
    for (const auto& bad : cases) {
        // A new folder for each case, so that the damage of one does not carry over to the next.
        KioskDir kiosk;
        buildSoundElection(kiosk);
        bad.spoil(kiosk);
        const std::string line = withFolder(bad.line, kiosk);

        const Outcome status = runOperator({"status", "--kiosk", kiosk.folder()}, "");
        EXPECT_EQ(status.exitCode, 1) << bad.what;
        // The line break, the dash and the closing line break make this a match of one whole item
        // of the list, not of a part of a longer one.
        EXPECT_TRUE(contains(status.out, "\n  - " + line + "\n")) << bad.what << "\n" << status.out;

        const std::string pdf = kiosk.path("protocol.pdf");
        const Outcome report = runOperator({"report", "--kiosk", kiosk.folder(), "--pdf", pdf}, "");
        // The exit code is 1, yet the PDF is written and read below: a problem is reported on the
        // protocol and does not stop it.
        EXPECT_EQ(report.exitCode, 1) << bad.what << report.err;
        EXPECT_TRUE(contains(report.err, "предупреждение: " + line + "\n")) << report.err;
        const std::string text = pdfText(pdf);
        // In the folded text the heading is followed directly by the number of its first item.
        const size_t remarks = text.find("Замечания 1. ");
        EXPECT_NE(remarks, std::string::npos) << bad.what << "\n" << text;
        // The remarks must stand above the signatures, so that those who sign do so below them.
        EXPECT_LT(remarks, text.find("Председатель избирательной комиссии")) << bad.what;
        EXPECT_TRUE(contains(text, line)) << bad.what << "\n" << text;
    }
}

TEST(OperatorChecks, TheProtocolShowsTheRealFiguresOfMoreVotesThanVoters) {
    KioskDir kiosk;
    buildSoundElection(kiosk);
    std::filesystem::remove_all(kiosk.path("voters"));
    // The folder is made again empty, so there are no voters while the 3 votes for each post
    // remain: 3 - 0 = 3 too many.
    std::filesystem::create_directory(kiosk.path("voters"));
    const std::string pdf = kiosk.path("protocol.pdf");
    EXPECT_EQ(runOperator({"report", "--kiosk", kiosk.folder(), "--pdf", pdf}, "").exitCode, 1);
    const std::string text = pdfText(pdf);
    EXPECT_TRUE(contains(text,
                         "Голосов за пост: 3. Голосов больше, чем отметившихся "
                         "избирателей (0), на 3."))
        << text;
    // Voters less votes would be negative here, and the protocol must not pass it off as nobody
    // having skipped the post.
    EXPECT_FALSE(contains(text, "не голосовали за этот пост: 0.")) << text;
    EXPECT_TRUE(contains(text, "Отметилось избирателей: 0"));
}

TEST(OperatorChecks, AFileThatCannotBeReadDoesNotHideTheOthers) {
    KioskDir kiosk;
    buildSoundElection(kiosk);
    // The first tally file becomes a folder and the second gets a byte-order mark: two separate
    // problems, the first of which prevents reading its file at all.
    std::filesystem::remove(kiosk.path("urnacount1.ini"));
    std::filesystem::create_directory(kiosk.path("urnacount1.ini"));
    test::writeFileBytes(kiosk.path("urnacount2.ini"),
                         "\xEF\xBB\xBF" + test::readFileBytes(kiosk.path("urnacount2.ini")));
    const Outcome status = runOperator({"status", "--kiosk", kiosk.folder()}, "");
    EXPECT_EQ(status.exitCode, 1);
    // Problems found in the folder belong to the status text on standard output; standard error
    // stays empty even though the exit code is 1.
    EXPECT_EQ(status.err, "");
    // The count and the order of the two items are checked together; the text stops in the middle
    // of the second item, whose full wording is covered by the test of single problems.
    EXPECT_TRUE(contains(status.out,
                         "\nНайдено проблем: 2\n  - на месте файла " + kiosk.folder() +
                             "urnacount1.ini — папка: он не читается\n  - " + kiosk.folder() +
                             "urnacount2.ini, строка 1: файл начинается с метки порядка байтов"))
        << status.out;
}

// The archive of a past election has no sign-in file of its own: status names that, but the
// reprinted protocol is the election's, with no remark about the operator's settings.
TEST(OperatorChecks, AProtocolReprintedFromTheArchiveHasNoRemarkAboutTheSignIn) {
    KioskDir kiosk;
    buildSoundElection(kiosk);
    // This moves the election into the archive, so it must succeed before there is anything to
    // reprint.
    ASSERT_EQ(runOperator({"new-election", "--kiosk", kiosk.folder(), "--password-stdin"},
                          test::kSignInLines)
                  .exitCode,
              0);
    // The name of the archived folder is not known beforehand. A single new-election has run, so
    // the one entry found is taken, with the slash at its end that folder() has too.
    std::string archive;
    for (const auto& entry : std::filesystem::directory_iterator(kiosk.path("archive")))
        archive = entry.path().string() + "/";
    ASSERT_FALSE(archive.empty());

    const Outcome status = runOperator({"status", "--kiosk", archive}, "");
    // The absent sign-in alone is enough for status to exit with 1, which makes the 0 expected
    // from report below a real difference between the two verbs.
    EXPECT_EQ(status.exitCode, 1);
    EXPECT_TRUE(contains(status.out, "вход оператора не задан")) << status.out;

    // The PDF is written to the live kiosk folder, which leaves the archived election as it was.
    const std::string pdf = kiosk.path("old.pdf");
    const Outcome report = runOperator({"report", "--kiosk", archive, "--pdf", pdf}, "");
    EXPECT_EQ(report.exitCode, 0) << report.err;
    EXPECT_FALSE(contains(report.err, "предупреждение")) << report.err;
    const std::string text = pdfText(pdf);
    EXPECT_FALSE(contains(text, "Замечания")) << text;
    // The 4 voters checked in before new-election must be found in the archive, which shows that
    // their marks were kept with the results.
    EXPECT_TRUE(contains(text, "Отметилось избирателей: 4")) << text;
}

}  // namespace checks

}  // namespace
}  // namespace urna
