// The server tests' shared cluster, started once for the whole test program that links this file
// and stopped at its end, and the ServerTest fixture's fresh databases.
#include <gtest/gtest.h>

#include <memory>

#include "server/server_fixture.h"
#include "server_store/server_connection.h"
#include "server_store/server_schema.h"

namespace urna::test {
namespace {

std::unique_ptr<TestServer> g_server;

class ClusterEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_server = std::make_unique<TestServer>();
        // The group roles are the cluster's: a first serverInit makes them for the logins.
        g_server->createDatabase("roles");
        server::ServerConnection admin(g_server->adminConninfo("roles"));
        server::serverInit(admin);
        g_server->createLogin(kKioskLogin, server::kKioskGroup, "kiosk-secret");
        g_server->createLogin(kSecondKioskLogin, server::kKioskGroup, "kiosk-secret-2");
        g_server->createLogin(kOperatorLogin, server::kOperatorGroup, kOperatorPassword);
    }
    void TearDown() override { g_server.reset(); }
};

// Registered as the program starts, before main runs the tests.
[[maybe_unused]] ::testing::Environment* const g_cluster =
    ::testing::AddGlobalTestEnvironment(new ClusterEnvironment);

}  // namespace

TestServer& testServer() {
    return *g_server;
}

ElectionStore::CheckIn checkInNewVoter(ElectionStore& store) {
    static int voters = 0;
    const ElectionStore::CheckIn checkIn = store.checkIn("Избиратель " + std::to_string(++voters));
    EXPECT_TRUE(checkIn.accepted);
    return checkIn;
}

void ServerTest::SetUp() {
    static int databases = 0;
    m_database = "election" + std::to_string(++databases);
    testServer().createDatabase(m_database);
    server::ServerConnection admin(testServer().adminConninfo(m_database));
    server::serverInit(admin);
    // A check-in every moment: the tests of the interval set one of their own.
    adminSql("UPDATE urna.settings SET check_in_interval = '0'");
}

std::string ServerTest::kioskConninfo(const char* login) const {
    return testServer().conninfo() + " dbname=" + m_database + " user=" + login +
           " passfile=" + testServer().passwordFile();
}

std::unique_ptr<server::ServerElection> ServerTest::kiosk() const {
    return std::make_unique<server::ServerElection>(kioskConninfo());
}

std::unique_ptr<server::ServerElection> ServerTest::signInOperator() const {
    auto election = kiosk();
    EXPECT_TRUE(election->signInOperator(kOperatorLogin, kOperatorPassword));
    return election;
}

}  // namespace urna::test
