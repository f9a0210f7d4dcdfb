// What a kiosk's login reaches of the database itself, beyond the election's schema: over its own
// connection, as a pupil with the kiosk's password file would try it.
#include <gtest/gtest.h>

#include <string>

#include "server/server_fixture.h"
#include "server_store/server_connection.h"
#include "support/run_program.h"

namespace urna::test {
namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each statement is refused as one this login may not run.
void expectRefused(server::ServerConnection& login, std::initializer_list<const char*> statements) {
    for (const char* sql : statements) {
        const std::string error = errorOf([&] { login.run(sql); });
        EXPECT_TRUE(contains(error, "не разрешает это действие")) << sql << ": " << error;
    }
}

// psql, as the kiosk's login, running one command.
ProgramRun psql(const std::string& conninfo, const std::string& command) {
    return runProgram({std::string(URNA_PG_BINDIR) + "/psql", "-X", "-c", command, conninfo});
}

// The voters' count, the server's counters that grow with each check-in and vote, and what
// another session of the same login runs.
TEST_F(ServerTest, AKioskLoginSeesNeitherTheVotersCountNorAnotherSessionsStatement) {
    const std::unique_ptr<server::ServerElection> kioskStore = kiosk();
    for (const char* voter : {"Первый", "Второй", "Третий"})
        ASSERT_TRUE(kioskStore->checkIn(voter).accepted);
    adminSql("ANALYZE urna.voters");
    server::ServerConnection otherKiosk(kioskConninfo());
    otherKiosk.run("SELECT 'другой киоск' || 1");
    server::ServerConnection kioskLogin(kioskConninfo());
    expectRefused(kioskLogin,
                  {
                      "SELECT n_live_tup, n_tup_ins FROM pg_stat_user_tables",
                      "SELECT n_tup_ins FROM pg_stat_xact_user_tables",
                      "SELECT n_tup_ins FROM pg_stat_all_tables",
                      "SELECT idx_scan FROM pg_stat_user_indexes",
                      "SELECT heap_blks_hit FROM pg_statio_user_tables",
                      "SELECT tup_inserted, xact_commit FROM pg_stat_database",
                      "SELECT pg_stat_get_live_tuples('urna.voters'::regclass)",
                      "SELECT pg_stat_get_tuples_inserted('urna.voters'::regclass)",
                      "SELECT pg_stat_get_db_tuples_inserted(oid) FROM pg_database",
                      "SELECT reltuples FROM pg_class WHERE relname = 'voters'",
                      "SELECT relpages FROM pg_class WHERE relname = 'voters_pkey'",
                      "SELECT pg_relation_size('urna.voters')",
                      "SELECT pg_total_relation_size('urna.voters')",
                      "SELECT pg_database_size(current_database())",
                      "SELECT txid_current()",
                      "SELECT pg_current_xact_id()",
                      "SELECT pg_current_wal_lsn()",
                      "SELECT next_xid FROM pg_control_checkpoint()",
                      "SELECT query FROM pg_stat_activity",
                      "SELECT pg_stat_get_backend_activity(s) FROM pg_stat_get_backend_idset() s",
                      "SELECT relation::regclass FROM pg_locks",
                  });
    EXPECT_EQ(adminSql("SELECT reltuples FROM pg_class WHERE relname = 'voters'"), "3");

    // What psql reads to describe the election's objects stays open to the login.
    const ProgramRun described = psql(kioskConninfo(), "\\d urna.voters");
    EXPECT_EQ(described.exitCode, 0) << described.err;
    EXPECT_TRUE(contains(described.out, "folded_name")) << described.out;
    const ProgramRun listed = psql(kioskConninfo(), "\\dt urna.*");
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_TRUE(contains(listed.out, "voters")) << listed.out;
    const ProgramRun sized = psql(kioskConninfo(), "\\dt+ urna.*");
    EXPECT_TRUE(contains(sized.err, "permission denied for function pg_table_size")) << sized.err;
}

// Large objects, temporary tables and temporary files, advisory locks and other sessions: nothing
// a login could fill the server's disk or shared memory with, or stop other kiosks by.
TEST_F(ServerTest, AKioskLoginStoresNothingOutsideTheElectionAndStopsNoSession) {
    server::ServerConnection kioskLogin(kioskConninfo());
    server::ServerConnection otherKiosk(kioskConninfo());
    const std::string otherPid(otherKiosk.run("SELECT pg_backend_pid()").text(0, 0));
    expectRefused(kioskLogin, {
                                  "SELECT lo_from_bytea(0, 'x')",
                                  "SELECT lo_create(0)",
                                  "SELECT lo_creat(-1)",
                                  "CREATE TEMPORARY TABLE kept (x integer)",
                                  "SELECT pg_advisory_lock(1)",
                                  "SELECT pg_try_advisory_xact_lock(1, 2)",
                              });

    // libpq's own large-object calls, through psql.
    const ProgramRun imported = psql(kioskConninfo(), "\\lo_import " + testServer().passwordFile());
    EXPECT_NE(imported.exitCode, 0);
    EXPECT_TRUE(contains(imported.err, "permission denied for function lo_creat")) << imported.err;
    EXPECT_EQ(adminSql("SELECT count(*) FROM pg_largeobject_metadata"), "0");

    // A sort that spills to disk stops at the database's limit for temporary files.
    kioskLogin.run("SET work_mem = '64kB'");
    const std::string spilled = errorOf([&] {
        kioskLogin.run(
            "SELECT count(*) FROM (SELECT repeat('x', 200) || g AS t "
            "FROM generate_series(1, 400000) g ORDER BY t DESC OFFSET 0) s");
    });
    EXPECT_TRUE(contains(spilled, "temp_file_limit")) << spilled;

    // Another kiosk's session, even of the same login, is not this one's to end.
    expectRefused(kioskLogin, {("SELECT pg_terminate_backend(" + otherPid + ")").c_str(),
                               ("SELECT pg_cancel_backend(" + otherPid + ")").c_str()});
    EXPECT_EQ(otherKiosk.run("SELECT pg_backend_pid()").text(0, 0), otherPid);
}

TEST_F(ServerTest, OnlyTheElectionsLoginsConnectToItsDatabase) {
    testServer().adminSql("postgres",
                          "DROP ROLE IF EXISTS stranger; "
                          "CREATE ROLE stranger LOGIN PASSWORD 'stranger-secret'");
    server::ServerConnection stranger(kioskConninfo(),
                                      server::Credentials{"stranger", "stranger-secret"});
    const std::string refused = errorOf([&] { stranger.run("SELECT 1"); });
    EXPECT_TRUE(contains(refused, "permission denied for database")) << refused;
    server::ServerConnection kioskLogin(kioskConninfo());
    EXPECT_EQ(kioskLogin.run("SELECT 1").text(0, 0), "1");
}

}  // namespace
}  // namespace urna::test
