// Least privilege: a kiosk's login reaches the election only through its few functions.
#include <gtest/gtest.h>

#include "base/error.h"
#include "server/server_fixture.h"
#include "server_store/server_connection.h"

namespace urna::test {
namespace {

// These tests hold connections under the kiosk's and the operator's logins and send SQL over them
// directly, beside ServerElection stores that go the usual way. Each test has its own database,
// prepared by the fixture, so rows and settings changed in one do not reach another. Statements
// sent as the administrator set up data and check the outcome where the logins under test have no
// right to look.
TEST_F(ServerTest, AKioskLoginCannotTouchTheTablesOrTheOperatorsFunctions) {
    const std::unique_ptr<server::ServerElection> kioskStore = kiosk();
    checkInNewVoter(*kioskStore);
    // One real vote shows that the login can work through its functions, and gives the count at
    // the end something to protect.
    kioskStore->castVote(PostId::Prezident, 1, 0);
    server::ServerConnection kioskLogin(kioskConninfo());
    const char* forbidden[] = {
        "UPDATE urna.base_counts SET count = 1000",
        "INSERT INTO urna.base_counts VALUES (1, 2, 1000)",
        "INSERT INTO urna.votes VALUES (1, 2)",
        "DELETE FROM urna.votes",
        "SELECT * FROM urna.counters",
        "SELECT * FROM urna.ballots",
        "INSERT INTO urna.ballots VALUES ('\\x01', '\\x01')",
        "SELECT * FROM urna.kiosk_logins",
        "UPDATE urna.settings SET check_in_interval = '0'",
        "SELECT folded_name FROM urna.voters",
        "SELECT count(*) FROM urna.voters",
        "DELETE FROM urna.voters",
        "SELECT * FROM urna.receipts",
        "UPDATE urna.lists_state SET version = 0",
        "SELECT urna.store_lists('{1}', '{a,b,c,d,e,f,g,h,i,j}')",
        "SELECT * FROM urna.store_lists_read_back('{1}', '{a,b,c,d,e,f,g,h,i,j}', '{1}')",
        "SELECT urna.new_election(false)",
        "SELECT * FROM urna.election_status()",
        "CREATE TABLE urna.mine (x integer)",
        "SELECT * FROM urna.archived_voters",
        "SELECT * FROM urna.roll",
        "SELECT * FROM urna.read_roll()",
        "SELECT urna.store_roll('{}', '{}', '{}')",
        "SELECT * FROM urna.look_up_voter('a', 'a')",
        "SELECT last_value FROM urna.vote_numbers",
        "SELECT nextval('urna.vote_numbers')",
    };
    for (const char* sql : forbidden) {
        const std::string error = errorOf([&] { kioskLogin.run(sql); });
        // The test looks for the wording of a refusal, so a statement that fails with some other
        // message does not count as denied.
        EXPECT_NE(error.find("не разрешает это действие"), std::string::npos)
            << sql << ": " << error;
    }
    // The count is read as the administrator, since a kiosk may not select from this table. The
    // sum is the single vote cast above; a forbidden update to 1000 that got through would show
    // here.
    EXPECT_EQ(adminSql("SELECT sum(count) FROM urna.counters"), "1");
}

TEST_F(ServerTest, AnOperatorLoginChangesCountsOnlyByStoringLists) {
    // Server and database come from the kiosk's string, while the name and password come from the
    // credentials.
    server::ServerConnection operatorLogin(kioskConninfo(),
                                           server::Credentials{kOperatorLogin, kOperatorPassword});
    for (const char* sql :
         {"UPDATE urna.base_counts SET count = 1000", "INSERT INTO urna.votes VALUES (1, 2)",
          "SELECT folded_name FROM urna.voters", "SELECT * FROM urna.ballots"}) {
        const std::string error = errorOf([&] { operatorLogin.run(sql); });
        EXPECT_NE(error.find("не разрешает это действие"), std::string::npos)
            << sql << ": " << error;
    }
}

// While the polls are open a kiosk's login reads no count: not by the counts' function, not in the
// answer to its own vote. The operator's login reads them; once the polls close, every kiosk does,
// and no name checks in.
TEST_F(ServerTest, AKioskLoginReadsTheCountsOnlyOnceThePollsAreClosed) {
    // Starting counts of 12 and 7 for the first two slots, so that a full count can be told from
    // the votes cast below.
    adminSql("INSERT INTO urna.base_counts VALUES (1, 1, 12), (1, 2, 7)");
    server::ServerConnection kioskLogin(kioskConninfo());
    server::ServerConnection operatorLogin(kioskConninfo(),
                                           server::Credentials{kOperatorLogin, kOperatorPassword});
    // With no rows string_agg gives NULL, which the helper below turns into "none". A login that
    // is shown nothing thus differs from one that reads zeros.
    const char* readCounts =
        "SELECT string_agg(count::text, ',' ORDER BY slot) "
        "FROM urna.read_counts('{1,2,3,4,5,6}')";
    const auto counts = [&](server::ServerConnection& login) {
        const server::ServerResult result = login.run(readCounts);
        return result.isNull(0, 0) ? std::string("none") : std::string(result.text(0, 0));
    };
    EXPECT_EQ(counts(kioskLogin), "none");
    EXPECT_EQ(counts(operatorLogin), "12,7");
    const std::unique_ptr<server::ServerElection> kioskStore = kiosk();
    const std::unique_ptr<server::ServerElection> stillVoting = kiosk();
    checkInNewVoter(*kioskStore);
    checkInNewVoter(*stillVoting);
    // The answer marks only the voter's own choice: 1 in the first slot, where the full count
    // would already be 12 + 1 = 13.
    EXPECT_EQ(kioskStore->castVote(PostId::Prezident, 1, 0).counts,
              (TallyList{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(kioskStore->readTallies(ElectionPage::Page1)[0][0].kind, TallyRead::Kind::Missing);
    EXPECT_NE(errorOf([&] {
                  kioskLogin.run("SELECT * FROM urna.set_polls(true)");
              }).find("не разрешает это действие"),
              std::string::npos);
    // The refused call must also have left the polls open.
    EXPECT_FALSE(kioskStore->readPollsState().closed);

    // The close is made through a separate store, so what the kiosk connections see afterwards
    // comes from the server.
    const ElectionStore::PollsState closed = signInOperator()->setPollsClosed(true);
    EXPECT_TRUE(closed.closed);
    ASSERT_TRUE(closed.changedAt.has_value());
    // The kiosk now gets the sums: 12 + 1 = 13 in the first slot, and 7 untouched in the second.
    EXPECT_EQ(counts(kioskLogin), "13,7");
    EXPECT_EQ(kioskStore->readPollsState().changedAt, closed.changedAt);
    EXPECT_THROW(kioskStore->checkIn("Петров Пётр"), PollsClosedError);
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.voters"), "2");  // the two before the close
    // A ballot opened before the close is still finished.
    EXPECT_EQ(stillVoting->castVote(PostId::Prezident, 2, 0).counts,
              (TallyList{13, 8, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Closing again keeps the time of the close; a new election starts with the polls open.
    EXPECT_EQ(signInOperator()->setPollsClosed(true).changedAt, closed.changedAt);
    signInOperator()->newElection(true);
    EXPECT_FALSE(kioskStore->readPollsState().closed);
    EXPECT_FALSE(kioskStore->readPollsState().changedAt.has_value());
    // The name turned away while the polls were closed now checks in.
    EXPECT_TRUE(kioskStore->checkIn("Петров Пётр").accepted);
}

}  // namespace
}  // namespace urna::test
