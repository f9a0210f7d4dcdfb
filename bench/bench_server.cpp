/*
 * Prepares a PostgreSQL cluster once, in its constructor, and then hands out connection strings
 * and election stores for it. The database comes first, then the schema, the logins and the
 * candidate lists, since each step uses the ones before. Direct connections go to the server's own
 * socket, while those with a round trip go through a proxy kept for that delay.
 */
#include "bench_server.h"

#include "base/codec.h"
#include "delay_proxy.h"
#include "server_store/server_connection.h"
#include "server_store/server_schema.h"

namespace urna::bench {
namespace {

// Login 0 is plain "bench_kiosk", login 3 is "bench_kiosk3".
std::string kioskLogin(int number) {
    return number == 0 ? "bench_kiosk" : "bench_kiosk" + std::to_string(number);
}

}  // namespace

BenchServer::BenchServer(bool withStandby) {
    if (withStandby) {
        // The primary reads the standby's name once the standby is there: until then a commit
        // would wait for it.
        m_server.adminSql("postgres", "ALTER SYSTEM SET synchronous_standby_names = 'standby1'");
        m_standby = std::make_unique<test::TestServer>(m_server, "standby1", /*durable=*/true);
        // The reload makes the running primary take up the setting that ALTER SYSTEM only wrote to
        // its configuration.
        m_server.adminSql("postgres", "SELECT pg_reload_conf()");
    }
    m_server.createDatabase("bench");
    server::ServerConnection admin(m_server.adminConninfo("bench"));
    server::serverInit(admin);
    // The bound is inclusive: the shared login 0 and the kiosks' own 1 to 8.
    for (int login = 0; login <= kOwnKioskLogins; ++login)
        m_server.createLogin(kioskLogin(login), server::kKioskGroup, "bench-secret");
    m_server.createLogin("bench_operator", server::kOperatorGroup, "bench-operator");
    // Again for the kiosks' logins made since; the benchmarks check in without a pause.
    server::serverInit(admin);
    admin.run("UPDATE urna.settings SET check_in_interval = '0'");
    CandidateList list;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        list[slot - 1] = benchServerCandidateName(slot);
    // The lists are stored through an ordinary kiosk connection, so its login must exist by now,
    // and the operator signs in before storing.
    auto election = kiosk();
    election->signInOperator("bench_operator", "bench-operator");
    for (const ElectionPage page : kPages)
        election->storeLists(page, {&list, &list});
}

std::string BenchServer::kioskConninfo(int login) const {
    return m_server.conninfo() + " dbname=bench user=" + kioskLogin(login) +
           " passfile=" + m_server.passwordFile();
}

std::unique_ptr<server::ServerElection> BenchServer::kiosk(int login) const {
    return std::make_unique<server::ServerElection>(kioskConninfo(login));
}

std::string BenchServer::kioskConninfo(std::chrono::milliseconds roundTrip, int login) {
    // Held while a proxy is made, so that two threads asking for the same round trip share one.
    const std::lock_guard lock(m_proxiesMutex);
    // A new round trip gets an empty entry, which stays empty if the proxy's constructor throws,
    // so a later call tries again.
    std::string& folder = m_proxyFolders[roundTrip];
    if (folder.empty()) {
        const std::string socket =
            m_server.socketFolder() + "/.s.PGSQL." + std::to_string(m_server.port());
        folder = (new DelayProxy(socket, m_server.port(), roundTrip))->folder();  // runs to the end
    }
    // libpq takes a host that begins with a slash as a socket folder and appends the port to find
    // the socket file.
    return "host=" + folder + " port=" + std::to_string(m_server.port()) +
           " dbname=bench user=" + kioskLogin(login) + " passfile=" + m_server.passwordFile();
}

std::unique_ptr<server::ServerElection> BenchServer::kiosk(std::chrono::milliseconds roundTrip,
                                                           int login) {
    return std::make_unique<server::ServerElection>(kioskConninfo(roundTrip, login));
}

std::string benchServerCandidateName(int slot) {
    return utf8ToCp1251("Кандидатова Анастасия ") + std::to_string(slot);
}

BenchServer& benchServer() {
    // Constructed on the first call, and only once even when several threads make it together.
    static BenchServer instance;
    return instance;
}

BenchServer& benchPrimaryWithStandby() {
    static BenchServer instance(/*withStandby=*/true);
    return instance;
}

}  // namespace urna::bench
