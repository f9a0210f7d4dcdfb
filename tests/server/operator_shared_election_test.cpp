// urna-operator status, report, new-election and lists on a kiosk folder that has the server set:
// the built command against the throwaway server, the kiosk folder beside it holding another
// election that must play no part.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "base/csv.h"
#include "election/candidate_lists_csv.h"
#include "election/election_fixture.h"
#include "election/operator_runner.h"
#include "server/server_fixture.h"

namespace urna::test {
namespace {

const std::string kOperatorLines = std::string(kOperatorLogin) + "\n" + kOperatorPassword + "\n";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Runs pdftotext with "-" as its output, so the text arrives through the pipe and no extra file
// appears in the kiosk folder. If the pipe cannot be opened the result is empty, and the caller's
// search for a phrase fails.
std::string pdfText(const std::string& pdf) {
    std::string text;
    if (FILE* pipe = popen(("pdftotext '" + pdf + "' -").c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, got);
        pclose(pipe);
    }
    return text;
}

// Each test starts with an election in the kiosk folder and a separate one on the server. The
// folder's files are recorded at the end of SetUp and compared later, which shows that the command
// worked on the server alone.
class SharedElectionCommand : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // The folder's own election, which a shared election leaves alone.
        storeList(m_kiosk, PostId::Prezident, {"Папкин Пётр"});
        // Seven votes and seven check-ins differ from the three voters buildElection makes, so
        // figures read from the folder by mistake would not match.
        storeCounts(m_kiosk, PostId::Prezident, {7});
        checkIn(m_kiosk, 7);
        // Must come before the snapshot on the next line: the settings are part of the state that
        // has to stay unchanged.
        storeServerConninfo(operatorSettingsPath(m_kiosk.exePath()), kioskConninfo());
        m_folderFiles = filesUnder(m_kiosk.folder());
    }

    // The six pointers follow the order of the posts. A null leaves that post's stored list as it
    // was, so lists stored earlier for the middle four survive this call. The whole call makes one
    // new version of the lists.
    void storeTwoLists() {
        const CandidateList president = candidateList({"Иванов Иван", "Петрова Анна"});
        const CandidateList kraeved = candidateList({"Орлов Олег"});
        signInOperator()->storeAllLists({&president, nullptr, nullptr, nullptr, nullptr, &kraeved});
    }

    // On the server: two lists, three voters, three votes for President and one for Kraeved.
    void buildElection() {
        storeTwoLists();
        auto election = kiosk();
        // Read after the lists are stored, because each vote names the version of the lists it was
        // cast on.
        const int64_t version = election->listsVersion();
        // Slots 1, 1 and 2 give the President's candidates 2 votes and 1, the figures the tests
        // look for.
        for (const auto& [voter, slot] : {std::pair{"Первый", 1}, {"Второй", 1}, {"Третий", 2}}) {
            ASSERT_TRUE(election->checkIn(voter).accepted);
            election->castVote(PostId::Prezident, slot, version);
        }
        election->castVote(PostId::Kraeved, 1, version);
    }

    // The folder goes at the end, so the verb stays the first argument. Tests pass their own input
    // to try another login, or an empty one to show that no sign-in is needed.
    Outcome run(std::vector<std::string> arguments, const std::string& input = kOperatorLines) {
        arguments.insert(arguments.end(), {"--kiosk", m_kiosk.folder()});
        return runOperator(arguments, input);
    }

    std::string server() const { return testServer().socketFolder() + ":5432"; }

    // Compares the whole set of files, so one left behind fails as well. A test that writes into
    // the kiosk folder has to remove the file or take the snapshot again before calling this.
    void expectFolderUntouched() { EXPECT_EQ(filesUnder(m_kiosk.folder()), m_folderFiles); }

    KioskDir m_kiosk;
    std::map<std::string, std::string> m_folderFiles;
};

TEST_F(SharedElectionCommand, StatusAndReportShowTheServersElection) {
    buildElection();
    const Outcome status = run({"status", "--password-stdin"});
    // Four posts have no list: each is a problem on the server too.
    EXPECT_EQ(status.exitCode, 1) << status.err << status.out;
    // Both schema versions, and each kiosk login's check-ins: a stolen login's stuffing shows.
    EXPECT_TRUE(contains(status.out, "Общие выборы на сервере: " + server() +
                                         "\nСхема выборов: на сервере версия 6, у этой программы "
                                         "версия 6\nВерсия списков кандидатов: 1\n"
                                         "Отметки по учётным записям киосков:\n"
                                         "  kiosk1 — 3\n  kiosk2 — 0\n"))
        << status.out;
    EXPECT_TRUE(contains(status.out,
                         "\nГолосование: открыто\n"
                         "Отметилось избирателей: 3\n"))
        << status.out;
    EXPECT_TRUE(contains(status.out,
                         "\nПрезидент\n   1. Иванов Иван — 2 голоса\n   2. Петрова Анна — 1 голос\n"
                         "   голосов за пост: 3\n"))
        << status.out;
    EXPECT_TRUE(contains(status.out, "\nМинистр образования\n   список кандидатов не задан\n"));
    EXPECT_TRUE(contains(status.out, "\nМинистр краеведения\n   1. Орлов Олег — 1 голос\n"));
    // The message for the first of the four posts without a list. It names the server, so the
    // operator knows where the list is missing.
    const std::string unlisted =
        "Министр образования: список кандидатов не задан (сервер выборов " + server() +
        "): кнопки бюллетеня пусты, но принимают голоса";
    EXPECT_TRUE(contains(status.out, "\nНайдено проблем: 4\n  - " + unlisted + "\n")) << status.out;
    // This candidate is stored in the kiosk folder only.
    EXPECT_FALSE(contains(status.out, "Папкин"));
    EXPECT_FALSE(contains(status.out, "Первый")) << "voters are counted, never listed";

    // With --zero each count above 0 gets its own line, and the three check-ins get one more. All
    // of them come from buildElection.
    const Outcome zero = run({"status", "--zero", "--password-stdin"});
    EXPECT_EQ(zero.exitCode, 1);
    EXPECT_TRUE(contains(zero.out,
                         "\nПроверка перед голосованием НЕ пройдена:\n"
                         "  - Президент, место 1: счёт 2, а не 0\n"
                         "  - Президент, место 2: счёт 1, а не 0\n"
                         "  - Министр краеведения, место 1: счёт 1, а не 0\n"
                         "  - на сервере 3 отметившихся избирателя: начните новые выборы "
                         "(urna-operator new-election)\n"))
        << zero.out;

    const std::string pdf = m_kiosk.path("protocol.pdf");
    const std::string csv = m_kiosk.path("results.csv");
    const Outcome report = run({"report", "--pdf", pdf, "--csv", csv, "--password-stdin"});
    // The exit code is 1 because of the posts without lists, yet both files are written and
    // checked below.
    ASSERT_EQ(report.exitCode, 1) << report.err;
    // Only places that hold a candidate get a row. The file starts with a byte order mark and its
    // lines end in CR LF.
    EXPECT_EQ(readFileBytes(csv), std::string(kUtf8Bom) +
                                      "post,slot,candidate,votes\r\n"
                                      "Президент,1,Иванов Иван,2\r\n"
                                      "Президент,2,Петрова Анна,1\r\n"
                                      "Министр краеведения,1,Орлов Олег,1\r\n");
    const std::string text = pdfText(pdf);
    EXPECT_TRUE(contains(text, "Общие выборы на сервере: " + server())) << text;
    EXPECT_TRUE(contains(text, "Отметилось избирателей: 3")) << text;
    EXPECT_TRUE(contains(text, "Замечания")) << text;
    // Both files were written inside the kiosk folder and would make the comparison below fail.
    std::filesystem::remove(pdf);
    std::filesystem::remove(csv);
    expectFolderUntouched();

    // Before the polls: the lists stored, nothing else.
    signInOperator()->newElection(true);
    const CandidateList one = candidateList({"Кандидат Один"});
    // The new election kept the lists of the first and last posts, so filling the middle four
    // gives every post a list and status can exit with 0.
    signInOperator()->storeAllLists({nullptr, &one, &one, &one, &one, nullptr});
    const Outcome ready = run({"status", "--zero", "--password-stdin"});
    EXPECT_EQ(ready.exitCode, 0) << ready.out;
    EXPECT_TRUE(contains(ready.out, ": все счета всех кандидатов равны 0, на сервере выборов " +
                                        server() + " не отметился ни один избиратель.\n"))
        << ready.out;
}

// The polls close for every kiosk at once; the server keeps the time of the close, which status
// and every page of the protocol give.
TEST_F(SharedElectionCommand, PollsCloseAndOpenOnTheServerForTheOperatorOnly) {
    const CandidateList one = candidateList({"Кандидат Один"});
    // Fills the four posts buildElection leaves alone. Without them the reports below would exit
    // with 1 for the missing lists.
    signInOperator()->storeAllLists({nullptr, &one, &one, &one, &one, nullptr});
    buildElection();
    // The kiosk's login and right password: it can sign in to the server but may not close the
    // polls.
    Outcome outcome = run({"polls", "close", "--password-stdin"}, "kiosk1\nkiosk-secret\n");
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_FALSE(kiosk()->readPollsState().closed);

    outcome = run({"polls", "close", "--password-stdin"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(contains(outcome.journal, "urna-operator: polls closed\n")) << outcome.journal;
    // Read over a new kiosk connection, so the state comes from the server and not from anything
    // the command kept.
    const ElectionStore::PollsState closed = kiosk()->readPollsState();
    ASSERT_TRUE(closed.closed);
    // The expected text is built from the time the server stored. If a command used its own clock
    // instead, the messages could differ from it.
    const std::string when = localTimeOf(*closed.changedAt);
    EXPECT_TRUE(contains(
        outcome.err, "Голосование: окончено " + when + " на сервере выборов " + server() + "\n"))
        << outcome.err;
    // A closed poll is raised as its own error type, apart from a check-in that is merely not
    // accepted.
    EXPECT_THROW(kiosk()->checkIn("Четвёртый"), PollsClosedError);

    const Outcome status = run({"status", "--password-stdin"});
    EXPECT_TRUE(contains(status.out, "Голосование: окончено " + when + "\n")) << status.out;
    const std::string pdf = m_kiosk.path("protocol.pdf");
    ASSERT_EQ(run({"report", "--pdf", pdf, "--password-stdin"}).exitCode, 0);
    EXPECT_TRUE(contains(pdfText(pdf), "Голосование окончено " + when));
    std::filesystem::remove(pdf);

    ASSERT_EQ(run({"polls", "open", "--password-stdin"}).exitCode, 0);
    EXPECT_FALSE(kiosk()->readPollsState().closed);
    EXPECT_TRUE(kiosk()->checkIn("Четвёртый").accepted);
    // The earlier file was removed, so this text can come only from the report made after the
    // polls opened again. That report is marked as interim.
    ASSERT_EQ(run({"report", "--pdf", pdf, "--password-stdin"}).exitCode, 0);
    EXPECT_TRUE(contains(pdfText(pdf), "Промежуточные итоги: голосование не окончено"));
    std::filesystem::remove(pdf);
    expectFolderUntouched();
}

TEST_F(SharedElectionCommand, StatusNamesTheServersProblems) {
    // With no list at all there is one problem for the whole server and not one for each of the
    // six posts.
    const Outcome empty = run({"status", "--zero", "--password-stdin"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(contains(empty.out, "\nНайдено проблем: 1\n  - на сервере выборов " + server() +
                                        " не задан ни один список кандидатов: загрузите их "
                                        "(urna-operator lists import) или задайте на страницах "
                                        "настроек киоска\n"))
        << empty.out;

    buildElection();
    // Only the server's superuser can set counts like these.
    adminSql("UPDATE urna.base_counts SET count = 3 WHERE post = 1 AND slot = 1");
    // Base counts are added to the votes cast: slot 1 has 3 + 2, slot 2 has 1 and slot 3 has 1, so
    // the post has 7 votes against 3 voters. Slot 3 has no candidate, which is a problem of its
    // own.
    adminSql("UPDATE urna.base_counts SET count = 1 WHERE post = 1 AND slot = 3");
    const Outcome status = run({"status", "--password-stdin"});
    EXPECT_EQ(status.exitCode, 1);
    // Six are the four posts without lists, the votes on an empty place and the excess of votes
    // over voters.
    EXPECT_TRUE(contains(status.out,
                         "\nНайдено проблем: 6\n"
                         "  - сервер выборов " +
                             server() +
                             ", Президент, место 3: за пустое место «#» записано "
                             "голосов: 1\n"
                             "  - Президент: голосов за пост 7 больше, чем "
                             "отметившихся избирателей (3): голоса без отметки\n"))
        << status.out;
}

TEST_F(SharedElectionCommand, EveryVerbThatNeedsTheOperatorIsRefusedWithoutThem) {
    buildElection();
    const std::string csv = m_kiosk.path("lists.csv");
    // A well-formed file, so the import below can fail only on the sign-in.
    writeFileBytes(csv, "post,slot,name\nПрезидент,1,Новиков Никита\n");
    // Puts every counter into one string, such as 1:1=2 for post 1, slot 1, two votes. Comparing
    // the string before and after the refused commands reveals any change.
    const std::string counts =
        "SELECT string_agg(post || ':' || slot || '=' || count, ' ' "
        "ORDER BY post, slot) FROM urna.counters";
    const std::string before = adminSql(counts);
    const std::vector<std::string> verbs[] = {
        {"status", "--password-stdin"},
        {"report", "--pdf", m_kiosk.path("protocol.pdf"), "--password-stdin"},
        {"new-election", "--password-stdin"},
        {"lists", "import", csv, "--password-stdin"},
    };
    const struct {
        const char* what;
        std::string input;
        std::string error;
    } signIns[] = {
        {"a wrong password", std::string(kOperatorLogin) + "\nwrong\n",
         "сервер выборов " + server() + " не принял логин или пароль оператора"},
        {"the folder's own sign-in", std::string(kLogin) + "\n" + kPassword + "\n",
         "не принял логин или пароль оператора"},
        {"no password", std::string(kOperatorLogin) + "\n", "нужны логин оператора"},
        // The kiosk's login gets in to the server, but it is no operator's.
        {"the kiosk's login", std::string(kKioskLogin) + "\nkiosk-secret\n",
         "не принял логин или пароль оператора"},
    };
    // Gives the folder a sign-in of its own, so that login and password are valid there and still
    // must not open the server's election.
    setSignIn(m_kiosk);
    // Taken again because lists.csv and the folder's sign-in were added after SetUp.
    m_folderFiles = filesUnder(m_kiosk.folder());
    for (const auto& verb : verbs) {
        for (const auto& signIn : signIns) {
            const Outcome outcome = run(verb, signIn.input);
            EXPECT_EQ(outcome.exitCode, 1) << verb[0] << ", " << signIn.what;
            EXPECT_TRUE(contains(outcome.err, signIn.error))
                << verb[0] << ", " << signIn.what << ": " << outcome.err;
            // A refused command must not print any of the results on its way out.
            EXPECT_EQ(outcome.out.find("Президент"), std::string::npos) << outcome.out;
        }
    }
    EXPECT_EQ(adminSql(counts), before);
    // These two checks cover the verbs that write: new-election archived nothing, and the import
    // did not replace the first candidate.
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.archived_elections"), "0");
    EXPECT_EQ(adminSql("SELECT name FROM urna.lists WHERE post = 1 AND slot = 1"), "Иванов Иван");
    expectFolderUntouched();

    // A server that cannot be reached is named, and the folder is not read instead.
    storeServerConninfo(operatorSettingsPath(m_kiosk.exePath()),
                        "host=" + m_kiosk.path("no-server") + " dbname=urna user=kiosk1");
    // The default input holds the right operator login, so the failure comes from the connection.
    for (const auto& verb : verbs) {
        const Outcome outcome = run(verb);
        EXPECT_EQ(outcome.exitCode, 1) << verb[0];
        EXPECT_TRUE(contains(outcome.err,
                             "Нет связи с сервером выборов " + m_kiosk.path("no-server") + ":5432"))
            << verb[0] << ": " << outcome.err;
    }
    // Export needs no operator, but it does read from the server, so it fails here as well and
    // does not fall back to the folder's lists.
    EXPECT_EQ(run({"lists", "export", "-"}).exitCode, 1);
}

TEST_F(SharedElectionCommand, NewElectionArchivesOnTheServerAndDeletesNothing) {
    buildElection();
    // One row with three values for archive $N: its counts above 0, its number of voters and its
    // number of list rows. The values come back joined by "|".
    const std::string archived =
        "SELECT (SELECT string_agg(post || ':' || slot || '=' || count, ' ' ORDER BY post, slot) "
        "FROM urna.archived_counters WHERE election = $N AND count > 0), "
        "(SELECT count(*) FROM urna.archived_voters WHERE election = $N), "
        "(SELECT count(*) FROM urna.archived_lists WHERE election = $N)";
    auto archiveOf = [&](int n) {
        std::string sql = archived;
        // Replaces every $N in the query. The number put in contains no $N, so the search ends.
        for (size_t at; (at = sql.find("$N")) != std::string::npos;)
            sql.replace(at, 2, std::to_string(n));
        return adminSql(sql);
    };
    const std::string current =
        "SELECT (SELECT count(*) FROM urna.counters), (SELECT count(*) FROM urna.voters), "
        "(SELECT count(*) FROM urna.lists)";

    Outcome outcome = run({"new-election", "--keep-lists", "--password-stdin"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(contains(
        outcome.err, "Прошлые выборы перенесены в архив №1 на сервере выборов " + server() + ":\n"))
        << outcome.err;
    // Three candidates make twenty list rows because the empty places are archived too.
    EXPECT_EQ(archiveOf(1), "1:1=2 1:2=1 6:1=1|3|20");
    // Counters and voters start from nothing, while --keep-lists leaves the twenty list rows in
    // use.
    EXPECT_EQ(adminSql(current), "0|0|20");
    // The new election takes the names checked in before.
    EXPECT_TRUE(kiosk()->checkIn("первый").accepted);

    // On the terminal, as the committee types it: the password is not echoed.
    outcome = runOperatorOnTerminal(
        {"new-election", "--kiosk", m_kiosk.folder()},
        {{"Логин оператора: ", kOperatorLogin}, {"Пароль: ", kOperatorPassword}});
    // On the terminal the prompts and messages are read from out, so the search for an echoed
    // password covers everything captured there.
    ASSERT_EQ(outcome.exitCode, 0) << outcome.out;
    EXPECT_FALSE(contains(outcome.out, kOperatorPassword)) << outcome.out;
    EXPECT_TRUE(contains(outcome.out, "архив №2")) << outcome.out;
    // The second archive must not touch the first.
    EXPECT_EQ(archiveOf(1), "1:1=2 1:2=1 6:1=1|3|20");
    // The first value is empty because no vote was cast in the second election. Its one voter is
    // the check-in made above.
    EXPECT_EQ(archiveOf(2), "|1|20");
    // Without --keep-lists the current lists are cleared as well.
    EXPECT_EQ(adminSql(current), "0|0|0");
    const std::string status = run({"status", "--password-stdin"}).out;
    EXPECT_TRUE(contains(status, "не задан ни один список")) << status;
    // The version is 0 while no lists are stored. The election is the third, after the two
    // archived.
    EXPECT_TRUE(contains(status, "Версия списков кандидатов: 0 (выборы № 3 на этом сервере)\n"))
        << status;
    expectFolderUntouched();
}

TEST_F(SharedElectionCommand, ListsGoThroughTheServerAndExportNeedsNoOperator) {
    storeTwoLists();
    // The files to import live in another folder, so the kiosk folder can be compared at the end
    // with no cleaning up.
    const KioskDir elsewhere;
    const std::string file = elsewhere.path("lists.csv");
    // Semicolons separate the fields here and commas do in the next file: import takes both. Slot
    // 1 of the first post is left out on purpose.
    writeFileBytes(file,
                   "post;slot;name\n"
                   "Президент;2;Новикова Нина\n"
                   "Министр культуры;1;Ёлкин Яков\n");
    // The file is checked whole before the server is asked: a name twice on a post, in another
    // letter case, stores nothing.
    const std::string twice = elsewhere.path("twice.csv");
    writeFileBytes(twice, "post,slot,name\nПрезидент,1,Новикова Нина\nПрезидент,2,НОВИКОВА нина\n");
    const Outcome refused = run({"lists", "import", twice, "--password-stdin"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(contains(refused.err, "имя «НОВИКОВА нина» у поста Президент уже есть в строке 2"))
        << refused.err;
    // Still the version storeTwoLists made, so the refused file stored nothing.
    EXPECT_EQ(kiosk()->listsVersion(), 1);

    const Outcome import = run({"lists", "import", file, "--password-stdin"});
    ASSERT_EQ(import.exitCode, 0) << import.err;
    EXPECT_TRUE(contains(import.err, "загружены из " + file + " на сервер выборов " + server() +
                                         ":\n  Президент: 1 кандидат, счета обнулены\n"
                                         "  Министр культуры: 1 кандидат, счета обнулены\n"))
        << import.err;
    // One transaction: one new version.
    EXPECT_EQ(kiosk()->listsVersion(), 2);

    // With no input at all: the kiosk's own login reads the lists.
    const Outcome exported = run({"lists", "export", "-"}, "");
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    std::string expected = std::string(kUtf8Bom) + "post,slot,name\r\n";
    // Builds the rows export should give for one post: the names in order, then "#" for each place
    // up to kSlotCount. With two names slot stops at 2, and the second loop goes on from 3.
    auto rows = [&](const char* post, std::initializer_list<const char*> names) {
        int slot = 0;
        for (const char* name : names)
            expected += csvRecord({post, std::to_string(++slot), name});
        for (++slot; slot <= kSlotCount; ++slot)
            expected += csvRecord({post, std::to_string(slot), "#"});
    };
    // The file named only slot 2, so the old candidate in slot 1 is gone: import replaces the
    // whole list of a post it mentions.
    rows("Президент", {"#", "Новикова Нина"});
    rows("Министр культуры", {"Ёлкин Яков"});
    // This post was not in the file and keeps its list. Posts with no list get no rows at all.
    rows("Министр краеведения", {"Орлов Олег"});
    EXPECT_EQ(exported.out, expected);

    // Round trip: the export imported again changes no name.
    writeFileBytes(file, exported.out);
    // The exported text has the byte order mark and the "#" rows, so import must accept both and
    // read "#" as an empty place.
    ASSERT_EQ(run({"lists", "import", file, "--password-stdin"}).exitCode, 0);
    EXPECT_EQ(run({"lists", "export", "-"}, "").out, expected);
    expectFolderUntouched();
}

// New lists would zero the votes counted and leave the voters checked in: once anyone has checked
// in or voted, only a new election makes way for them. The same lists again change nothing.
TEST_F(SharedElectionCommand, ImportIsRefusedOnceTheServersElectionIsUnderWay) {
    buildElection();
    const std::string counts =
        "SELECT string_agg(post || ':' || slot || '=' || count, ' ' ORDER BY post, slot) "
        "FROM urna.counters WHERE count > 0";
    // Kept for comparison: neither the refused import nor the import of identical lists may change
    // a count.
    const std::string votes = adminSql(counts);
    const KioskDir elsewhere;
    const std::string other = elsewhere.path("other.csv");
    writeFileBytes(other, "post,slot,name\nПрезидент,1,Новикова Нина\n");
    const std::string refusal =
        "urna-operator lists: Голосование уже идёт: сначала urna-operator new-election "
        "--keep-lists.\n";

    Outcome outcome = run({"lists", "import", other, "--password-stdin"});
    EXPECT_EQ(outcome.exitCode, 1);
    // Compares the whole error output, so no message about loaded lists may come before the
    // refusal.
    EXPECT_EQ(outcome.err, refusal);
    EXPECT_EQ(kiosk()->listsVersion(), 1);
    EXPECT_EQ(adminSql(counts), votes);

    const std::string same = elsewhere.path("same.csv");
    // Exported while the first lists are still stored. The file is used twice: now it equals the
    // server's lists, and in the loop below it differs from them.
    ASSERT_EQ(run({"lists", "export", same}, "").exitCode, 0);
    // Succeeds with votes already counted, so identical lists are recognised before the refusal
    // applies. The version stays the same too.
    outcome = run({"lists", "import", same, "--password-stdin"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "Списки кандидатов из " + same +
                               " совпадают с записанными на сервере выборов " + server() +
                               ": ничего не изменено, счета не обнулены\n");
    EXPECT_EQ(kiosk()->listsVersion(), 1);
    EXPECT_EQ(adminSql(counts), votes);

    ASSERT_EQ(run({"new-election", "--keep-lists", "--password-stdin"}).exitCode, 0);
    outcome = run({"lists", "import", other, "--password-stdin"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // Stored names are in code page 1251, so the expected name is converted before the comparison.
    // The indexes mean the first post and its first place.
    EXPECT_EQ(kiosk()->readStoredLists()[0][0], utf8ToCp1251("Новикова Нина"));

    // Either alone is enough: one check-in, or a count with no check-in behind it.
    const std::function<void()> underWay[] = {
        [&] { ASSERT_TRUE(kiosk()->checkIn("Четвёртый").accepted); },
        [&] { adminSql("INSERT INTO urna.votes VALUES (6, 1)"); },
    };
    for (const auto& begin : underWay) {
        // Clears the check-in or vote of the round before, so each round has a single reason for
        // the refusal. The lists are kept, and they are those from other.csv, so importing
        // same.csv is a real change.
        signInOperator()->newElection(true);
        begin();
        const int64_t version = kiosk()->listsVersion();
        outcome = run({"lists", "import", same, "--password-stdin"});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, refusal);
        EXPECT_EQ(kiosk()->listsVersion(), version);
    }
    expectFolderUntouched();
}

// The roll lives on the server: the operator stores it, every kiosk's check-in consults it, and
// the kiosk folder's own files play no part.
TEST_F(SharedElectionCommand, TheRollIsTheServersForEveryKiosksCheckIn) {
    const std::string sheet = m_kiosk.path("sheet.csv");
    writeFileBytes(sheet, "name,class\nПервый Ученик,5А\nВторой Ученик,5Б\n");
    Outcome outcome = run({"roll", "import", sheet, "--password-stdin"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    m_folderFiles.erase("sheet.csv");
    // The sheet was in the kiosk folder and has to go before the comparison. The later steps show
    // that the roll was stored on the server.
    std::remove(sheet.c_str());
    expectFolderUntouched();

    // Two separate connections stand for two kiosks, so the second learns of the first one's
    // check-in through the server.
    const auto kioskA = kiosk();
    const auto kioskB = kiosk();
    EXPECT_FALSE(kioskA->checkIn("Папкин Пётр").onRoll);
    // Letter case and extra spaces do not matter when a name is looked up on the roll.
    EXPECT_TRUE(kioskA->checkIn(" первый  УЧЕНИК").accepted);
    // On the roll but already checked in: onRoll and accepted together tell this case from a name
    // the roll lacks.
    const ElectionStore::CheckIn again = kioskB->checkIn("Первый Ученик");
    EXPECT_TRUE(again.onRoll);
    EXPECT_FALSE(again.accepted);
    // Neither the unknown name nor the repeated check-in added a voter.
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.voters"), "1");

    outcome = run({"status", "--password-stdin"});
    EXPECT_TRUE(contains(outcome.out,
                         "Отметилось избирателей: 1\n"
                         "Явка по списку избирателей: 1 из 2 (50%)\n"
                         "  5А: 1 из 1 (100%)\n"
                         "  5Б: 0 из 1 (0%)\n"))
        << outcome.out;
    // The answer uses the roll's spelling and class, not the capitals typed.
    EXPECT_EQ(run({"voter", "ПЕРВЫЙ УЧЕНИК", "--password-stdin"}).out,
              "«Первый Ученик» (5А): отметился\n");
    EXPECT_EQ(run({"voter", "Второй Ученик", "--password-stdin"}).out,
              "«Второй Ученик» (5Б): не отметился\n");
    EXPECT_EQ(run({"voter", "Второй Ученик", "--password-stdin"}, "operator1\nwrong\n").exitCode,
              1);
    EXPECT_EQ(run({"roll", "export", "-", "--password-stdin"}).out,
              "\xEF\xBB\xBFname,class\r\nПервый Ученик,5А\r\nВторой Ученик,5Б\r\n");

    // A new election keeps the roll; taken off, any name checks in again.
    ASSERT_EQ(run({"new-election", "--password-stdin"}).exitCode, 0);
    // The same voter is accepted again because the new election moved the earlier check-in to the
    // archive. The roll still applies, as the next line shows.
    EXPECT_TRUE(kioskA->checkIn("Первый Ученик").accepted);
    EXPECT_FALSE(kioskA->checkIn("Папкин Пётр").onRoll);
    ASSERT_EQ(run({"roll", "off", "--password-stdin"}).exitCode, 0);
    EXPECT_TRUE(kioskB->checkIn("Папкин Пётр").accepted);
    // With the roll off there is no stored spelling or class to show, so the name is printed as
    // typed. It still matches the check-in despite the letter case.
    EXPECT_EQ(run({"voter", "папкин пётр", "--password-stdin"}).out, "«папкин пётр»: отметился\n");
    expectFolderUntouched();
}

}  // namespace
}  // namespace urna::test
