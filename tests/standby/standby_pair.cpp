#include "standby/standby_pair.h"

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "server_store/server_connection.h"
#include "server_store/server_schema.h"

namespace urna::test {
namespace {

std::unique_ptr<TestServer> g_servers[2];
int g_primary = 0;        // which of the two is the primary
bool g_standbyUp = true;  // false after a fail-over, until the old primary is rebuilt

// Polls a condition every 10 ms for up to 60 s (a bound on a hang, not a time relied on).
void waitUntil(const std::function<bool()>& holds, const char* what) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > giveUp)
            throw std::runtime_error(std::string("timed out waiting: ") + what);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The primary names its standby in its settings, which the standby's copy keeps (and keeps when
// it is promoted). Commits wait for the standby once the primary reads the setting, so it reads
// it once the standby is there.
void makeStandby(TestServer& primary, TestServer& standby) {
    primary.adminSql("postgres", std::string("ALTER SYSTEM SET synchronous_standby_names = '") +
                                     kStandbyName + "'");
    standby.becomeStandbyOf(primary, kStandbyName);
    primary.adminSql("postgres", "SELECT pg_reload_conf()");
}

class PairEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_servers[0] = std::make_unique<TestServer>();
        TestServer& primary = *g_servers[0];
        // The group roles are the cluster's: a first serverInit makes them for the logins.
        primary.createDatabase("roles");
        server::ServerConnection admin(primary.adminConninfo("roles"));
        server::serverInit(admin);
        primary.createLogin(kPairKioskLogin, server::kKioskGroup, "kiosk-secret");
        primary.createLogin(kPairOperatorLogin, server::kOperatorGroup, kPairOperatorPassword);
        primary.adminSql("postgres", std::string("ALTER SYSTEM SET synchronous_standby_names = '") +
                                         kStandbyName + "'");
        g_servers[1] = std::make_unique<TestServer>(primary, kStandbyName);
        primary.adminSql("postgres", "SELECT pg_reload_conf()");
    }
    void TearDown() override {
        g_servers[1].reset();
        g_servers[0].reset();
    }
};

[[maybe_unused]] ::testing::Environment* const g_pair =
    ::testing::AddGlobalTestEnvironment(new PairEnvironment);

}  // namespace

TestServer& PrimaryAndStandby::primary() {
    return *g_servers[g_primary];
}

TestServer& PrimaryAndStandby::standby() {
    return *g_servers[1 - g_primary];
}

void PrimaryAndStandby::failOver() {
    primary().stopImmediately();
    standby().promote();
    g_primary = 1 - g_primary;
    g_standbyUp = false;
}

void PrimaryAndStandby::SetUp() {
    if (!standby().running())
        standby().start();
    if (!g_standbyUp) {
        // As the runbook says: the old primary comes back only as a new copy of the new one.
        makeStandby(primary(), standby());
        g_standbyUp = true;
    }
    waitForSyncStandby();
    static int databases = 0;
    m_database = "election" + std::to_string(++databases);
    primary().createDatabase(m_database);
    server::ServerConnection admin(primary().adminConninfo(m_database));
    server::serverInit(admin);
    // The kiosk processes check their voters in as fast as they can, as many kiosks would.
    admin.run("UPDATE urna.settings SET check_in_interval = '0'");
    waitForReplay();
}

std::string PrimaryAndStandby::kioskConninfo(const TestServer& first,
                                             const TestServer& second) const {
    return "host=" + first.socketFolder() + "," + second.socketFolder() +
           " port=" + std::to_string(first.port()) + "," + std::to_string(second.port()) +
           " dbname=" + m_database + " user=" + kPairKioskLogin + " passfile=" + passwordFile() +
           " target_session_attrs=read-write";
}

const std::string& PrimaryAndStandby::passwordFile() {
    return g_servers[0]->passwordFile();
}

std::string PrimaryAndStandby::label(const TestServer& server) {
    return server.socketFolder() + ":" + std::to_string(server.port());
}

void PrimaryAndStandby::waitForSyncStandby() {
    waitUntil(
        [&] {
            return primary().adminSql("postgres",
                                      "SELECT count(*) FROM pg_stat_replication WHERE sync_state "
                                      "= 'sync' AND state = 'streaming'") == "1";
        },
        "the synchronous standby");
}

void PrimaryAndStandby::waitForReplay() {
    const std::string written = primary().adminSql("postgres", "SELECT pg_current_wal_lsn()");
    waitUntil(
        [&] {
            return standby().adminSql("postgres", "SELECT pg_last_wal_replay_lsn() >= '" + written +
                                                      "'::pg_lsn") == "t";
        },
        "the standby's replay");
}

}  // namespace urna::test
