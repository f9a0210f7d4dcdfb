// What a kiosk's login can do with its password alone, over its own connection: no more than a
// person at a kiosk. A vote needs the ballot of an accepted check-in, once a post; check-ins come
// no faster than a kiosk's voters can, rolled back or not; an open transaction holds up no other
// kiosk; and a client of another schema version is told which side to update.
#include <gtest/gtest.h>

#include <stdexcept>

#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "server/server_fixture.h"
#include "server_store/server_connection.h"
#include "server_store/server_schema.h"
#include "support/kiosk_dir.h"
#include "support/run_program.h"

namespace urna::test {
namespace {

using VoteOutcome = ElectionStore::VoteOutcome;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class StolenKioskLogin : public ServerTest {
protected:
    // A check-in by hand, as a script with the login's password would send it: the ballot, in hex.
    static std::string checkIn(server::ServerConnection& login, const std::string& name) {
        const server::ServerResult result = login.run(
            "SELECT accepted, encode(ballot, 'hex') FROM "
            "urna.check_in_voter(NULL, $1, uuid_send(gen_random_uuid()))",
            {name});
        EXPECT_TRUE(result.boolean(0, 0)) << name;
        return std::string(result.text(0, 1));
    }
    // The ballot's vote on the current lists: "t" counted, "f" the ballot voted on the post before.
    static std::string vote(server::ServerConnection& login, const std::string& ballot, int post,
                            int slot) {
        return std::string(login
                               .run("SELECT urna.count_vote(decode($1, 'hex'), $2::smallint, "
                                    "$3::smallint, urna.lists_version())",
                                    {ballot, std::to_string(post), std::to_string(slot)})
                               .text(0, 0));
    }
    std::string counts() {
        return adminSql(
            "SELECT coalesce(string_agg(post || ':' || slot || '=' || count, ' ' "
            "ORDER BY post, slot), '-') FROM urna.counters WHERE count > 0");
    }
    // The error psql shows for the statement, or "(no error)".
    std::string psqlError(const std::string& conninfo, const std::string& sql) {
        try {
            testServer().sqlAs(conninfo, sql);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "(no error)";
    }
};

// The issue's attack, votes in bulk on ballots of the script's own making, counts nothing; a
// ballot of a check-in votes once a post, and ends with the kiosk's reset and a new election.
TEST_F(StolenKioskLogin, AVoteNeedsTheBallotOfACheckInAndCountsOncePerPost) {
    server::ServerConnection login(kioskConninfo());
    EXPECT_TRUE(contains(errorOf([&] {
                             login.run(
                                 "SELECT urna.count_vote(uuid_send(gen_random_uuid()), "
                                 "1::smallint, 3::smallint, urna.lists_version()) "
                                 "FROM generate_series(1, 1000)");
                         }),
                         "бюллетень не действует"));
    EXPECT_EQ(counts(), "-");

    const std::string ballot = checkIn(login, "сидоров пётр");
    EXPECT_EQ(vote(login, ballot, 1, 3), "t");
    EXPECT_EQ(vote(login, ballot, 1, 3), "f");
    EXPECT_EQ(vote(login, ballot, 1, 4), "f");
    EXPECT_EQ(vote(login, ballot, 2, 1), "t");
    // The name checked in again makes no ballot.
    EXPECT_EQ(login
                  .run("SELECT accepted, ballot IS NULL FROM urna.check_in_voter(NULL, "
                       "'сидоров пётр', uuid_send(gen_random_uuid()))")
                  .text(0, 1),
              "t");
    login.run("SELECT urna.end_ballot(decode($1, 'hex'))", {ballot});
    EXPECT_TRUE(contains(errorOf([&] { vote(login, ballot, 3, 1); }), "бюллетень не действует"));
    EXPECT_EQ(counts(), "1:3=1 2:1=1");

    const std::string beforeNewElection = checkIn(login, "петров пётр");
    signInOperator()->newElection(true);
    EXPECT_TRUE(
        contains(errorOf([&] { vote(login, beforeNewElection, 3, 1); }), "бюллетень не действует"));
    EXPECT_EQ(counts(), "-");
    EXPECT_EQ(adminSql("SELECT string_agg(post || ':' || slot || '=' || count, ' ' "
                       "ORDER BY post, slot) FROM urna.archived_counters"),
              "1:3=1 2:1=1");
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.ballots"), "0");
}

TEST_F(StolenKioskLogin, NullOrMalformedArgumentsAndAnEmptySlotAreRefused) {
    const CandidateList list = candidateList({"Антонов", "Борисова"});  // slot 3 on: "#"
    const int64_t version = signInOperator()->storeLists(ElectionPage::Page1, {&list, &list});
    server::ServerConnection login(kioskConninfo());
    const std::string ballot = checkIn(login, "иванов иван");
    const std::string v = std::to_string(version);
    const struct {
        std::string arguments;  // of count_vote; B: the ballot
        const char* refusal;
    } votes[] = {
        {"NULL::bytea, 1::smallint, 1::smallint, " + v, "голосу нужны бюллетень"},
        {"B, NULL::smallint, 1::smallint, " + v, "голосу нужны бюллетень"},
        {"B, 1::smallint, NULL::smallint, " + v, "голосу нужны бюллетень"},
        {"B, 1::smallint, 1::smallint, NULL::bigint", "голосу нужны бюллетень"},
        {"B, 0::smallint, 1::smallint, " + v, "нет поста 0 или места 1"},
        {"B, 7::smallint, 1::smallint, " + v, "нет поста 7"},
        {"B, 1::smallint, 0::smallint, " + v, "нет поста 1 или места 0"},
        {"B, 1::smallint, 11::smallint, " + v, "места 11"},
        {"B, 1::smallint, 3::smallint, " + v, "место 3 поста 1 пусто"},
        {"B, 2::smallint, 10::smallint, " + v, "место 10 поста 2 пусто"},
        {"B, 1::smallint, 1::smallint, " + std::to_string(version - 1), "изменились"},
    };
    for (const auto& each : votes) {
        std::string arguments = each.arguments;
        if (arguments.starts_with("B,"))
            arguments.replace(0, 1, "decode('" + ballot + "', 'hex')");
        const std::string sql = "SELECT urna.count_vote(" + arguments + ")";
        EXPECT_TRUE(contains(errorOf([&] { login.run(sql); }), each.refusal)) << sql;
    }
    // None of them took the ballot's vote for the post.
    EXPECT_EQ(vote(login, ballot, 1, 1), "t");
    EXPECT_EQ(counts(), "1:1=1");

    for (const char* checkIn : {"NULL, NULL, uuid_send(gen_random_uuid())", "NULL, 'кто-то', NULL",
                                "NULL, 'кто-то', '\\x010203'::bytea"}) {
        EXPECT_TRUE(contains(errorOf([&] {
                                 login.run("SELECT * FROM urna.check_in_voter(" +
                                           std::string(checkIn) + ")");
                             }),
                             "отметке нужны имя и квитанция"))
            << checkIn;
    }
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.voters"), "1");
}

// A check-in tried in a transaction that is then rolled back told whether the name had voted and
// left no trace; now it costs the login's interval as a kept one does. The interval is each
// login's own.
TEST_F(StolenKioskLogin, ACheckInRolledBackCostsTheLoginsIntervalAsAKeptOneDoes) {
    adminSql("UPDATE urna.settings SET check_in_interval = '1 hour'");
    server::ServerConnection login(kioskConninfo());
    login.run("BEGIN");
    EXPECT_EQ(login
                  .run("SELECT accepted FROM urna.check_in_voter(NULL, 'тестов тест', "
                       "uuid_send(gen_random_uuid()))")
                  .text(0, 0),
              "t");
    login.run("ROLLBACK");
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.voters"), "0");

    const std::string tooSoon = "этот киоск отмечает не чаще раза в 3600 с";
    EXPECT_TRUE(contains(errorOf([&] { kiosk()->checkIn("Тестов Тест"); }), tooSoon));
    server::ServerElection otherKiosk(kioskConninfo(kSecondKioskLogin));
    EXPECT_TRUE(otherKiosk.checkIn("Тестов Тест").accepted);
    // A name that has voted costs the interval too: else asking would be free.
    EXPECT_TRUE(contains(errorOf([&] { otherKiosk.checkIn("Петров Пётр"); }), tooSoon));
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.voters"), "1");
    EXPECT_EQ(adminSql("SELECT string_agg(login || '=' || check_ins, ' ' ORDER BY login) "
                       "FROM urna.kiosk_logins"),
              "kiosk1=0 kiosk2=1");
}

// A login made after server init has no clock until init runs again, and checks nobody in.
TEST_F(StolenKioskLogin, AKioskLoginMadeSinceInitChecksInOnceInitHasRunAgain) {
    testServer().createLogin("kiosk_late", server::kKioskGroup, "late-secret");
    {
        server::ServerElection late(kioskConninfo("kiosk_late"));
        EXPECT_TRUE(contains(errorOf([&] { late.checkIn("Поздний"); }),
                             "учётная запись киоска kiosk_late не записана в выборах: выполните "
                             "«urna-operator server init»"));
        server::ServerConnection admin(testServer().adminConninfo(database()));
        server::serverInit(admin);
        EXPECT_TRUE(late.checkIn("Поздний").accepted);
    }
    // The other tests' elections know the cluster's two kiosk logins only.
    adminSql("DROP ROLE kiosk_late");
}

// A kiosk's login opens a transaction, votes on all sixty counters and sleeps: the other kiosks
// check in and vote meanwhile without waiting; the operator's change that needs what it holds is
// refused after a moment, saying why; and a transaction left idle ends by the login's setting.
TEST_F(StolenKioskLogin, AnOpenTransactionOfOneKioskHoldsUpNoOtherKiosk) {
    server::ServerConnection sleeper(kioskConninfo());
    std::vector<std::string> ballots;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        ballots.push_back(checkIn(sleeper, "спящий " + std::to_string(slot)));
    sleeper.run("BEGIN");
    for (int post = 1; post <= 6; ++post) {
        for (int slot = 1; slot <= kSlotCount; ++slot)
            ASSERT_EQ(vote(sleeper, ballots[slot - 1], post, slot), "t");
    }

    server::ServerElection otherKiosk(kioskConninfo(kSecondKioskLogin));
    const int64_t version = checkInNewVoter(otherKiosk).listsVersion;
    for (const PostId post : {PostId::Prezident, PostId::MinObr, PostId::Mculture, PostId::Fculture,
                              PostId::Obp, PostId::Kraeved})
        EXPECT_EQ(otherKiosk.castVote(post, 1, version).outcome, VoteOutcome::Counted);
    const CandidateList list = candidateList({"Новый"});
    EXPECT_TRUE(contains(errorOf([&] {
                             signInOperator()->storeLists(ElectionPage::Page1, {&list, nullptr});
                         }),
                         "держит открытая транзакция другого сеанса"));

    sleeper.run("COMMIT");
    EXPECT_EQ(adminSql("SELECT sum(count) FROM urna.counters"), "66");
    EXPECT_EQ(sleeper.run("SHOW idle_in_transaction_session_timeout").text(0, 0), "10s");
}

// A client that states no version, or an older one, is told to update the kiosk, the old
// kiosks' functions included; one that states a newer version, to run server init.
TEST_F(StolenKioskLogin, AClientOfAnotherSchemaVersionIsToldWhichSideToUpdate) {
    const std::string updateKiosk =
        "старше схемы выборов на сервере (версия 6): обновите программу киоска";
    const std::string asPsql = kioskConninfo();
    for (const char* sql : {
             "SELECT * FROM urna.check_in_voter(NULL, 'а', uuid_send(gen_random_uuid()))",
             "SELECT * FROM urna.read_lists('{1,2}')",
             "SELECT * FROM urna.check_in_on_roll('а', 'а', '\\x00')",
             "SELECT * FROM urna.check_in('а', '\\x00')",
             "SELECT urna.count_vote(1::smallint, 3::smallint, 0::bigint, '\\x01'::bytea)",
         }) {
        const std::string error = psqlError(asPsql, sql);
        EXPECT_TRUE(contains(error, "программа киоска (версия схемы 5 или ниже) " + updateKiosk))
            << sql << ": " << error;
    }
    // The old kiosks' functions refuse whatever the client states.
    server::ServerConnection login(kioskConninfo());
    EXPECT_TRUE(contains(errorOf([&] {
                             login.run(
                                 "SELECT urna.count_vote(1::smallint, 3::smallint, "
                                 "0::bigint, '\\x01'::bytea)");
                         }),
                         updateKiosk));
    const std::string error = psqlError(kioskConninfo() + " options='-c urna.schema_version=7'",
                                        "SELECT urna.lists_version()");
    EXPECT_TRUE(contains(error,
                         "схема выборов на сервере (версия 6) старше программы киоска "
                         "(версия 7): выполните «urna-operator server init»"))
        << error;
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.voters"), "0");
    EXPECT_EQ(counts(), "-");
}

// A server restored with a version 5 schema: the kiosk's check-in is refused with the word to run
// server init, and server check says the same; init brings it to version 6 with every count and
// voter kept, and the old kiosks' functions only refuse.
TEST_F(StolenKioskLogin, InitBringsAVersion5SchemaUpKeepingItsData) {
    adminSql(
        "DROP VIEW urna.counters; ALTER TABLE urna.base_counts RENAME TO counters; "
        "INSERT INTO urna.counters VALUES (1, 2, 40), (6, 1, 3); "
        "INSERT INTO urna.voters VALUES ('старый избиратель'); "
        "DROP TABLE urna.votes, urna.ballots, urna.ballot_posts, urna.settings; "
        "DROP FUNCTION urna.check_in_voter(text, text, bytea), "
        "urna.count_vote(bytea, smallint, smallint, bigint), urna.end_ballot(bytea), "
        "urna.schema_version(); "
        "UPDATE urna.schema_version SET version = 5");
    KioskDir dir;
    storeServerConninfo(operatorSettingsPath(dir.exePath()), kioskConninfo());
    const auto check = [&] {
        return runProgram({URNA_OPERATOR_PATH, "server", "check", "--kiosk", dir.folder()});
    };
    ProgramRun run = check();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(contains(run.out,
                         "Схема выборов: на сервере версия 5 или ниже, у этой программы "
                         "версия 6 — выполните «urna-operator server init»"))
        << run.out << run.err;
    auto election = kiosk();
    EXPECT_TRUE(contains(errorOf([&] { election->checkIn("Новый Избиратель"); }),
                         "не подготовлен к выборам: выполните «urna-operator server init»"));

    server::ServerConnection admin(testServer().adminConninfo(database()));
    server::serverInit(admin);
    adminSql("UPDATE urna.settings SET check_in_interval = '0'");
    run = check();
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(
        contains(run.out, "Схема выборов: на сервере версия 6, у этой программы версия 6.\n"))
        << run.out;
    EXPECT_EQ(counts(), "1:2=40 6:1=3");
    EXPECT_FALSE(election->checkIn("Старый Избиратель").accepted);
    const int64_t version = election->checkIn("Новый Избиратель").listsVersion;
    EXPECT_EQ(election->castVote(PostId::Prezident, 2, version).outcome, VoteOutcome::Counted);
    EXPECT_EQ(counts(), "1:2=41 6:1=3");
    server::ServerConnection login(kioskConninfo());
    EXPECT_TRUE(contains(
        errorOf([&] { login.run("SELECT * FROM urna.check_in_on_roll('x', 'x', '\\x00')"); }),
        "обновите программу киоска"));
}

}  // namespace
}  // namespace urna::test
