// The kiosk's connection as a host list and as libpq really takes it: one deadline for the whole
// list however the first host hangs, a read-only answer that ends the connection so that the next
// press connects anew, and a service file or PGHOST that leads over the network without a checked
// certificate refused before anything is sent.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "election/operator_runner.h"
#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "server/server_fixture.h"
#include "server_store/server_connect.h"
#include "server_store/server_connection.h"
#include "support/kiosk_dir.h"

namespace urna::test {
namespace {

using Clock = std::chrono::steady_clock;

// A server that takes connections and never answers: a unix socket listening in a folder of its
// own, which nobody accepts from (the kernel's queue holds the kiosk's connection).
class HungServer {
public:
    HungServer() : m_folder(mkdtemp(m_pattern)) {
        m_socket = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = std::string(m_folder) + "/.s.PGSQL.5432";
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(m_socket, 16), 0);
    }
    ~HungServer() {
        close(m_socket);
        unlink((std::string(m_folder) + "/.s.PGSQL.5432").c_str());
        rmdir(m_folder);
    }
    std::string folder() const { return m_folder; }

private:
    char m_pattern[32] = "/tmp/urna-hung-XXXXXX";
    const char* m_folder;
    int m_socket = -1;
};

class HostListTest : public ServerTest {
protected:
    std::string label() const { return testServer().socketFolder() + ":5432"; }
    // The kiosk's string with the test server after the hosts given.
    std::string conninfoAfter(const std::string& hosts) const {
        return "host=" + hosts + "," + testServer().socketFolder() + " dbname=" + database() +
               " user=" + kKioskLogin + " passfile=" + testServer().passwordFile() +
               " target_session_attrs=read-write";
    }
};

TEST_F(HostListTest, AHungFirstHostLeavesTheNextItsShareOfTheOneDeadline) {
    HungServer hung;
    // The string's connect_timeout, libpq's for each host, is the whole list's here (and keeps
    // the test short; without one the list has 5 s).
    server::ServerElection election(conninfoAfter(hung.folder()) + " connect_timeout=2");
    const Clock::time_point started = Clock::now();
    EXPECT_TRUE(election.checkIn("Petrov").accepted);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(election.serverLabel(), label());

    // A list that never answers fails at the deadline, naming the servers it waited for.
    HungServer second;
    const std::string both =
        "host=" + hung.folder() + "," + second.folder() + " target_session_attrs=read-write";
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(400);
    const server::OpenedConnection opened =
        server::openWithin(server::parseConninfo(both), deadline);
    EXPECT_EQ(opened.connection, nullptr);
    EXPECT_LT(Clock::now(), deadline + std::chrono::milliseconds(300));
    EXPECT_EQ(opened.label, hung.folder() + ":5432, " + second.folder() + ":5432");
}

// A server that answers "read-only transaction" (a standby, or a primary turned read-only) ends
// the connection: the next press connects anew and goes through once the server takes writes.
TEST_F(HostListTest, AReadOnlyAnswerEndsTheConnection) {
    const std::string role =
        std::string("ALTER ROLE ") + kKioskLogin + " IN DATABASE " + database() + " ";
    adminSql(role + "SET default_transaction_read_only = on");
    server::ServerElection election(kioskConninfo() + " target_session_attrs=any");
    EXPECT_EQ(errorOf([&] { election.checkIn("Petrov"); }),
              "Сервер выборов " + label() +
                  " только читает (это резервный сервер). Ничего не записано, попробуйте ещё "
                  "раз: киоск подключится к основному");
    adminSql(role + "RESET default_transaction_read_only");
    EXPECT_TRUE(election.checkIn("Petrov").accepted);
}

// The stored string names no network host, but what libpq takes does: refused before a byte of
// the login goes out, in the kiosk and in urna-operator alike.
TEST_F(HostListTest, AServiceOrPghostLeadingOverTheNetworkNeedsVerifyFull) {
    KioskDir dir;
    const std::string services = dir.path("pg_service.conf");
    std::ofstream(services) << "[urna]\nhost=vybory.school.local\nhostaddr=192.0.2.1\n"
                               "sslmode=disable\ndbname=urna\n";
    struct Case {
        const char* conninfo;
        const char* variable;
        std::string value;
        const char* server;
    };
    const Case cases[] = {
        {"service=urna user=kiosk1", "PGSERVICEFILE", services, "vybory.school.local:5432"},
        {"dbname=urna user=kiosk1", "PGHOST", "192.0.2.1", "192.0.2.1:5432"},
    };
    for (const Case& c : cases) {
        const std::string refusal = std::string("Сервер выборов ") + c.server +
                                    " доступен по сети: укажите в строке подключения "
                                    "sslmode=verify-full";
        setenv(c.variable, c.value.c_str(), 1);
        server::ServerElection election(c.conninfo);
        const Clock::time_point started = Clock::now();
        const std::string kioskError = errorOf([&] { election.checkIn("Petrov"); });
        EXPECT_EQ(kioskError.find(refusal), 0u) << kioskError;
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(1)) << "it tried to connect";

        storeServerConninfo(operatorSettingsPath(dir.exePath()), c.conninfo);
        const Outcome check = runOperator({"server", "check", "--kiosk", dir.folder()}, "");
        unsetenv(c.variable);
        EXPECT_EQ(check.exitCode, 1);
        EXPECT_NE(check.err.find(refusal), std::string::npos) << check.err;
    }
}

}  // namespace
}  // namespace urna::test
