// Least privilege: a kiosk's login reaches the election only through its few functions.
#include <gtest/gtest.h>

#include "server/server_fixture.h"
#include "server_store/server_connection.h"

namespace urna::test {
namespace {

TEST_F(ServerTest, AKioskLoginCannotTouchTheTablesOrTheOperatorsFunctions) {
    server::ServerConnection kioskLogin(kioskConninfo());
    kioskLogin.run("SELECT urna.count_vote(1::smallint, 1::smallint, 0, '\\x01')");
    const char* forbidden[] = {
        "UPDATE urna.counters SET count = 1000",
        "INSERT INTO urna.counters VALUES (1, 2, 1000)",
        "DELETE FROM urna.counters",
        "SELECT folded_name FROM urna.voters",
        "SELECT count(*) FROM urna.voters",
        "DELETE FROM urna.voters",
        "SELECT * FROM urna.receipts",
        "UPDATE urna.lists_state SET version = 0",
        "SELECT urna.store_lists('{1}', '{a,b,c,d,e,f,g,h,i,j}')",
        "SELECT urna.new_election(false)",
        "SELECT * FROM urna.election_status()",
        "CREATE TABLE urna.mine (x integer)",
        "SELECT * FROM urna.archived_voters",
        "SELECT * FROM urna.roll",
        "SELECT * FROM urna.read_roll()",
        "SELECT urna.store_roll('{}', '{}', '{}')",
        "SELECT * FROM urna.look_up_voter('a', 'a')",
    };
    for (const char* sql : forbidden) {
        const std::string error = errorOf([&] { kioskLogin.run(sql); });
        EXPECT_NE(error.find("не разрешает это действие"), std::string::npos)
            << sql << ": " << error;
    }
    EXPECT_EQ(adminSql("SELECT sum(count) FROM urna.counters"), "1");
}

TEST_F(ServerTest, AnOperatorLoginChangesCountsOnlyByStoringLists) {
    server::ServerConnection operatorLogin(kioskConninfo(),
                                           server::Credentials{kOperatorLogin, kOperatorPassword});
    for (const char* sql :
         {"UPDATE urna.counters SET count = 1000", "INSERT INTO urna.counters VALUES (1, 2, 1000)",
          "SELECT folded_name FROM urna.voters"}) {
        const std::string error = errorOf([&] { operatorLogin.run(sql); });
        EXPECT_NE(error.find("не разрешает это действие"), std::string::npos)
            << sql << ": " << error;
    }
}

}  // namespace
}  // namespace urna::test
