// A throwaway PostgreSQL cluster for the tests: initdb and pg_ctl on a private temporary folder,
// listening on a unix socket in that folder only (no TCP). Under root the server runs as the
// postgres user, since PostgreSQL refuses to run as root.
#pragma once

#include <string>

namespace urna::test {

class TestServer {
public:
    // Creates and starts the cluster; raises std::runtime_error with initdb's or pg_ctl's output
    // when it cannot. Not durable: commits reach the kernel but are not synced to the disk (the
    // tests crash the server, not the machine); benchmarks ask for a durable one. The port names
    // the socket; a test that adds a TCP listener picks a free one.
    explicit TestServer(bool durable = false, int port = kDefaultPort);
    // A standby of primary, made as an administrator makes one (pg_basebackup -R, which copies
    // the primary's settings, synchronous_standby_names included), that names itself
    // standbyName to the primary; started, streaming from the primary.
    TestServer(const TestServer& primary, const std::string& standbyName, bool durable = false);
    // Stops the server and removes its folder. A program that ends without it (a crash, a kill)
    // leaves that to a watchdog process, which does it once the program is gone.
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // The socket folder and port: the connection string's host and port.
    const std::string& socketFolder() const { return m_folder; }
    int port() const { return m_port; }
    // The cluster's data folder, inside the socket folder.
    const std::string& dataFolder() const { return m_dataFolder; }
    // "host=... port=..." of this server, to be followed by dbname, user and the like.
    std::string conninfo() const;
    // A superuser's connection string for a database (the superuser signs in without password).
    std::string adminConninfo(const std::string& database) const;

    // Creates a fresh, empty database; raises std::runtime_error on failure.
    void createDatabase(const std::string& name);
    // Runs SQL as the superuser in a database and returns psql's unaligned output.
    std::string adminSql(const std::string& database, const std::string& sql);
    // Runs SQL in psql over the connection string, as whoever it names (a kiosk's login with
    // nothing of the kiosk's own options); raises std::runtime_error with psql's errors.
    std::string sqlAs(const std::string& conninfo, const std::string& sql);

    // The server stopped at once, as by a crash (pg_ctl stop -m immediate), and started again.
    void stopImmediately();
    void start();
    bool running() const { return m_running; }
    // A standby made the primary (pg_ctl promote), once it takes writes.
    void promote();
    // Stopped (if running), its data replaced by a new copy of primary's, and started as
    // primary's standby: a failed primary rebuilt.
    void becomeStandbyOf(const TestServer& primary, const std::string& standbyName,
                         bool durable = false);

    // A password file (0600) that the tests' connection strings name with passfile=.
    const std::string& passwordFile() const { return m_passwordFile; }
    // Creates a login role in a group with a password and records it in the password file.
    void createLogin(const std::string& role, const std::string& group,
                     const std::string& password);

    static constexpr const char* kAdmin = "urna_admin";
    static constexpr int kDefaultPort = 5432;

private:
    std::string run(const std::string& program, const std::string& arguments, bool asServer);
    // The private folder, its password file and the watchdog that removes them.
    void makeFolder();
    // What this server's postgresql.conf adds to (or, for a standby, overrides in) the copy.
    void appendSettings(bool durable);

    int m_port;
    std::string m_folder;  // ends without "/"
    std::string m_dataFolder;
    std::string m_passwordFile;
    bool m_running = false;
    int m_watchdog = -1;  // the write end of the watchdog's pipe
};

}  // namespace urna::test
