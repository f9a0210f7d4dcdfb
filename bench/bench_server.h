// The benchmarks' PostgreSQL server: a durable throwaway cluster on this machine (unix socket),
// made at the first use, with one prepared database, its kiosk and operator logins, and ten
// candidates stored for every post; and the same server behind a delaying proxy, as over a network.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "server_store/server_election.h"
#include "support/test_server.h"

namespace urna::bench {

class BenchServer {
public:
    // withStandby: a primary with a durable synchronous standby (pg_basebackup -R), every commit
    // waiting for the standby's flush as the two-server setup's kiosks do.
    explicit BenchServer(bool withStandby = false);
    // Logins of kiosks of their own, as each kiosk has in a school (numbered 1 to this; 0 is the
    // login the single-kiosk benchmarks share).
    static constexpr int kOwnKioskLogins = 8;

    // A kiosk's connection string (its password in the password file) and its store.
    std::string kioskConninfo(int login = 0) const;
    std::unique_ptr<server::ServerElection> kiosk(int login = 0) const;
    // The same, through a proxy that adds the round trip of a network to every exchange (one
    // proxy for each round trip, made at its first use).
    std::string kioskConninfo(std::chrono::milliseconds roundTrip, int login = 0);
    std::unique_ptr<server::ServerElection> kiosk(std::chrono::milliseconds roundTrip,
                                                  int login = 0);
    // Runs sql in the election's database as the cluster's superuser.
    void adminSql(const std::string& sql) { m_server.adminSql("bench", sql); }

private:
    test::TestServer m_server{/*durable=*/true};
    std::mutex m_proxiesMutex;  // kiosks on several threads ask for them
    std::map<std::chrono::milliseconds, std::string> m_proxyFolders;
    std::unique_ptr<test::TestServer> m_standby;
};

BenchServer& benchServer();
// The primary with its synchronous standby.
BenchServer& benchPrimaryWithStandby();
// The name stored in slot (1-based) of every post, windows-1251.
std::string benchServerCandidateName(int slot);

}  // namespace urna::bench
