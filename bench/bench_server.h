// The benchmarks' PostgreSQL server: a durable throwaway cluster on this machine (unix socket),
// made at the first use, with one prepared database, its kiosk and operator logins, and ten
// candidates stored for every post.
#pragma once

#include <memory>
#include <string>

#include "server_store/server_election.h"
#include "support/test_server.h"

namespace urna::bench {

class BenchServer {
public:
    // withStandby: a primary with a durable synchronous standby (pg_basebackup -R), every commit
    // waiting for the standby's flush as the two-server setup's kiosks do.
    explicit BenchServer(bool withStandby = false);
    // A kiosk's connection string (its password in the password file) and its store.
    std::string kioskConninfo() const;
    std::unique_ptr<server::ServerElection> kiosk() const;

private:
    test::TestServer m_server{/*durable=*/true};
    std::unique_ptr<test::TestServer> m_standby;
};

BenchServer& benchServer();
// The primary with its synchronous standby.
BenchServer& benchPrimaryWithStandby();
// The name stored in slot (1-based) of every post, windows-1251.
std::string benchServerCandidateName(int slot);

}  // namespace urna::bench
