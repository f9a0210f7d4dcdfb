// urna-operator report: the protocol in PDF, read back with poppler's tools, and the CSV byte for
// byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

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
    std::string folded;
    for (const char c : popplerOutput("pdftotext", pdf)) {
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

const std::vector<std::string> kLongNames = [] {
    std::vector<std::string> names;
    for (int n = 1; n <= 10; ++n) {
        names.push_back("Константинопольская-Преображенская Александра-Виктория Вячеславовна " +
                        std::to_string(n));
    }
    return names;
}();

// A tie for President, no votes for Education, ten long names for Culture.
void buildElection(const KioskDir& kiosk) {
    test::storeList(kiosk, PostId::Prezident, {"Иванов Иван", "Петрова Анна", "Сидоров Пётр"});
    test::storeCounts(kiosk, PostId::Prezident, {5, 5, 2});
    test::storeList(kiosk, PostId::MinObr, {"Кузнецов Олег", "Орлова Мария"});
    test::storeCounts(kiosk, PostId::MinObr, {0, 0});
    test::storeList(kiosk, PostId::Mculture, kLongNames);
    test::storeCounts(kiosk, PostId::Mculture, {3, 2, 1, 1, 1, 1, 1, 1, 1, 0});
    test::storeList(kiosk, PostId::Obp, {"Смирнов Юрий"});
    test::storeCounts(kiosk, PostId::Obp, {9});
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
    EXPECT_EQ(outcome.err, "Протокол записан в " + pdf + "\n");
    const std::string text = pdfText(pdf);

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
             std::string("Министр физкультуры Список кандидатов не задан."),
             std::string("Отметилось избирателей: 12"),
             std::string("Председатель избирательной комиссии подпись фамилия, инициалы"),
             std::string("Страница 1 из 2"),
             std::string("Страница 2 из 2"),
         }) {
        EXPECT_TRUE(contains(text, part)) << part << "\n---\n" << text;
    }
    for (const std::string& name : kLongNames)
        EXPECT_TRUE(contains(text, name)) << name;
    EXPECT_TRUE(contains(text, "Лидер: " + kLongNames[0] + " — 3 голоса."));
    EXPECT_FALSE(contains(text, "Тайный")) << "no voter's name is ever reported";
    EXPECT_FALSE(contains(text, "Избиратель"));

    // Every font is embedded, and there is at least one.
    const std::string fonts = popplerOutput("pdffonts", pdf);
    int fontLines = 0;
    for (size_t at = fonts.find('\n', fonts.find("----"));
         at != std::string::npos && at + 1 < fonts.size(); at = fonts.find('\n', at + 1)) {
        const std::string line = fonts.substr(at + 1, fonts.find('\n', at + 1) - at - 1);
        if (line.empty())
            continue;
        ++fontLines;
        EXPECT_TRUE(contains(line, " yes ")) << line;
    }
    EXPECT_GT(fontLines, 0) << fonts;
}

// With a voter roll the protocol shows the turnout against it, by class, below the voters.
TEST(OperatorReport, TheProtocolShowsTurnoutAgainstTheRoll) {
    KioskDir kiosk;
    buildElection(kiosk);
    test::writeFileBytes(
        voterRollPath(kiosk.exePath()),
        "name,class\r\nИзбиратель 1,7Б\r\nИзбиратель 2,7Б\r\nОтсутствующий,7А\r\n");
    const std::string pdf = kiosk.path("protocol.pdf");
    const Outcome outcome = runOperator({"report", "--kiosk", kiosk.folder(), "--pdf", pdf}, "");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(contains(pdfText(pdf),
                         "Отметилось избирателей: 12 Явка по списку избирателей: 2 "
                         "из 3 (67%) 7Б: 2 из 2 (100%) 7А: 0 из 1 (0%) Протокол"))
        << pdfText(pdf);
}

TEST(OperatorReport, TheCsvHoldsOneRowPerCandidateWithCommasOrSemicolons) {
    KioskDir kiosk;
    test::storeList(kiosk, PostId::Prezident,
                    {"Иванов Иван", "Петрова, Аня", "Сидоров \"Младший\"", "Орлова; Мария"});
    test::storeCounts(kiosk, PostId::Prezident, {3, 4, 1, 2});
    test::storeList(kiosk, PostId::Kraeved, {"Орлов Олег"});
    test::storeCounts(kiosk, PostId::Kraeved, {7});
    test::checkIn(kiosk, 10);
    const struct {
        std::vector<std::string> options;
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
    std::string commas;
    for (const auto& each : cases) {
        const std::string csv = kiosk.path("results.csv");
        std::vector<std::string> arguments{
            "report", "--kiosk", kiosk.folder(), "--pdf", kiosk.path("p.pdf"), "--csv", csv};
        arguments.insert(arguments.end(), each.options.begin(), each.options.end());
        const Outcome outcome = runOperator(arguments, "");
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "Протокол записан в " + kiosk.path("p.pdf") +
                                   "\nТаблица записана в " + csv + "\n");
        const std::string table = test::readFileBytes(csv);
        if (commas.empty())
            commas = table;
        EXPECT_EQ(table, each.table.empty() ? commas : each.table);
    }
}

TEST(OperatorReport, ABadTallyStopsItWithTheResultsPagesMessage) {
    KioskDir kiosk;
    buildElection(kiosk);
    test::writeFileBytes(kiosk.path("urnacount2.ini"),
                         "[MinCulture]\r\nIdent0=3\r\nIdent1=12a\r\n");
    const std::string pdf = kiosk.path("protocol.pdf");
    const Outcome outcome =
        runOperator({"report", "--kiosk", kiosk.folder(), "--pdf", pdf, "--csv", pdf + ".csv"}, "");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err,
              "urna-operator report: '12a' is not a valid integer value\n"
              "urna-operator report: отчёт не составлен; urna-operator status назовёт файл, пост "
              "и место\n");
    EXPECT_FALSE(test::fileExists(pdf));
    EXPECT_FALSE(test::fileExists(pdf + ".csv"));
}

TEST(OperatorReport, RefusesOptionsThatDoNotFitAndWritesNothing) {
    KioskDir kiosk;
    buildElection(kiosk);
    const std::string pdf = kiosk.path("protocol.pdf");
    test::writeFileBytes(pdf, "the protocol printed before");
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
    const std::map<std::string, std::string> before = test::filesUnder(kiosk.folder());
    for (const auto& bad : cases) {
        std::vector<std::string> arguments{"report", "--kiosk", kiosk.folder()};
        arguments.insert(arguments.end(), bad.options.begin(), bad.options.end());
        const Outcome outcome = runOperator(arguments, "");
        EXPECT_EQ(outcome.exitCode, 2) << bad.error;
        EXPECT_EQ(outcome.err, "urna-operator report: " + bad.error +
                                   "\nПодробнее: urna-operator report --help\n");
        EXPECT_EQ(test::filesUnder(kiosk.folder()), before) << bad.error;
    }
}

}  // namespace
}  // namespace urna
