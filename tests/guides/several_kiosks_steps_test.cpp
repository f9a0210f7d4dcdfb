// The several-kiosks guide (docs/several-kiosks.md), run as written on fresh throwaway clusters:
// every fenced block of "Step by step" and of "Two servers", in order, with only the servers'
// hosts, addresses, network, port and folders put in for this machine's. The system's commands
// that a test cannot run (sudo, systemctl, apt-get) are stand-ins that do the same to the
// throwaway cluster of the machine that the block runs on. An edit that breaks the steps fails
// here; new blocks and new logins are run as they come.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/error.h"
#include "folder_store/operator_settings.h"
#include "guides/guide_blocks.h"
#include "server_store/server_connection.h"
#include "server_store/server_election.h"
#include "support/child_program.h"
#include "support/kiosk_dir.h"
#include "support/run_program.h"
#include "support/test_server.h"

namespace urna::test {
namespace {

namespace fs = std::filesystem;

// Every login the steps make gets this password: a ':' and a '\' that the password file must
// escape, and letters outside ASCII.
constexpr const char* kPassword = "Пароль:с\\чертой";

// A TCP port on the loopback address that nothing listens on now.
int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port");
    close(fd);
    return ntohs(address.sin_port);
}

// The message with which a connection to the server fails, as a kiosk would show it.
std::string errorOf(const std::string& conninfo) {
    try {
        server::ServerConnection connection(conninfo);
        connection.connect();
    } catch (const Error& error) {
        return error.message();
    }
    return "(connected)";
}

// Polls a condition every 10 ms for up to 60 s (a bound on a hang, not a time relied on).
bool waitUntil(const std::function<bool()>& holds) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Runs a program as the user the servers run as (postgres under root, else this test's user).
void runAsServer(std::vector<std::string> argv) {
    if (geteuid() == 0)
        argv.insert(argv.begin(), {"runuser", "-u", "postgres", "--"});
    const ProgramRun run = runProgram(argv);
    if (run.exitCode != 0)
        throw std::runtime_error(argv.front() + " failed:\n" + run.out + run.err);
}

// A Debian machine with PostgreSQL: its cluster, listening on its own loopback address with the
// settings in /etc/postgresql/15/main (conf.d last, so that its settings win) and the data in
// /var/lib/postgresql/15/main, as on Debian, where a copy of the data takes no settings along.
struct Machine {
    Machine(const std::string& loopbackAddress, int port)
        : address(loopbackAddress), server(std::make_unique<TestServer>(false, port)) {
        const std::string data = server->dataFolder();
        const std::string folder = server->socketFolder();
        etc = folder + "/etc";
        home = folder + "/home";
        runAsServer({URNA_PG_BINDIR "/pg_ctl", "-D", data, "-m", "fast", "-w", "stop"});
        fs::create_directories(etc + "/conf.d");
        fs::create_directories(home);
        for (const char* name : {"postgresql.conf", "pg_hba.conf", "pg_ident.conf"})
            fs::rename(data + "/" + name, etc + "/" + name);
        std::ofstream(etc + "/postgresql.conf", std::ios::app)
            << "data_directory = '" << data << "'\ninclude_dir = 'conf.d'\n";
        std::ofstream(home + "/.psqlrc") << "\\set ON_ERROR_STOP on\n";
        if (geteuid() == 0 && runProgram({"chown", "-R", "postgres:postgres", etc, home}).exitCode)
            throw std::runtime_error("cannot give the settings to postgres");
        runAsServer({URNA_PG_BINDIR "/pg_ctl", "-D", etc, "-l", folder + "/log", "-w", "start"});
    }

    std::string address;
    std::unique_ptr<TestServer> server;
    std::string etc;   // /etc/postgresql/15/main
    std::string home;  // the postgres user's home
};

class SeveralKiosksGuide : public ::testing::Test {
protected:
    // One kiosk, a primary and a standby for the whole program: the tests follow the guide in
    // their order, each running what comes before it when run alone.
    static void SetUpTestSuite() {
        const int port = freePort();
        s_kiosk = new KioskDir;
        s_primary = new Machine("127.0.0.1", port);
        s_standby = new Machine("127.0.0.2", port);
        fs::create_directories(home() + "/urna/kiosk");
        fs::copy_file(URNA_OPERATOR_PATH, home() + "/urna/kiosk/urna-operator");
        std::ofstream(home() + "/.psqlrc") << "\\set ON_ERROR_STOP on\n";
        // The kiosk's store in this process finds its password file and authority as the
        // kiosk's user would.
        setenv("PGPASSFILE", (home() + "/.pgpass").c_str(), 1);
        setenv("PGSSLROOTCERT", (home() + "/.postgresql/root.crt").c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete s_standby;
        delete s_primary;
        delete s_kiosk;
    }

    static std::string home() { return s_kiosk->path("home"); }
    // The kiosk's program beside urna-operator, whose settings file that names (never run).
    static std::string kioskProgram() { return home() + "/urna/kiosk/urna"; }
    static std::string port() { return std::to_string(s_primary->server->port()); }

    // What a block may name that differs on this machine.
    static std::string onThisMachine(std::string text, const Machine& machine) {
        replaceAll(text, "/etc/postgresql/15/main", machine.etc);
        replaceAll(text, "/var/lib/postgresql/15/main", machine.server->dataFolder());
        replaceAll(text, "~postgres/", machine.home + "/");
        replaceAll(text, "listen_addresses = '*'", "listen_addresses = '" + machine.address + "'");
        replaceAll(text, "vybory.school.local", "localhost");
        replaceAll(text, "10.0.0.0/24", "127.0.0.1/32");
        // Here the standby connects from the loopback address that every connection has.
        replaceAll(text, "10.0.0.3/32", "127.0.0.1/32");
        replaceAll(text, "10.0.0.2", s_primary->address);
        replaceAll(text, "10.0.0.3", s_standby->address);
        replaceAll(text, "5432", port());
        // Not root, the servers run as this test's user, who cannot give files away.
        if (geteuid() != 0)
            replaceAll(text, "-o postgres -g postgres ", "");
        return text;
    }

    // The stand-ins for the machine, then the commands. libpq finds the password file and the
    // authority's certificate in the home folder of the system's user database, not in HOME: the
    // variables point it at the test's homes.
    static ProgramRun runScript(const std::string& commands, const Machine& machine,
                                const std::string& input = {}) {
        const std::string asServer = geteuid() == 0 ? "runuser -u postgres -- " : "";
        const std::string& h = machine.home;
        const std::string script =
            "as_postgres() {\n"
            "    " +
            asServer + "env HOME='" + h + "' PGPASSFILE='" + h + "/.pgpass' PGSSLROOTCERT='" + h +
            "/.postgresql/root.crt' PSQLRC='" + h + "/.psqlrc' PGHOST='" +
            machine.server->socketFolder() + "' PGUSER=" + TestServer::kAdmin +
            " PGDATABASE=postgres \"$@\"\n"
            "}\n"
            "sudo() {\n"
            "    local server=\n"
            "    while [[ $# -gt 0 && $1 == -* ]]; do\n"
            "        if [[ $1 == -u ]]; then [[ $2 == postgres ]] && server=1; shift; fi\n"
            "        shift\n"
            "    done\n"
            "    if [[ -n $server ]]; then as_postgres \"$@\"; else \"$@\"; fi\n"
            "}\n"
            "systemctl() {\n"
            "    local ctl=(as_postgres pg_ctl -D '" +
            machine.etc + "' -l '" + machine.server->socketFolder() +
            "/log' -w -t 60)\n"
            "    case $#:$1:$2 in\n"
            "        2:start:postgresql | 2:restart:postgresql | 2:reload:postgresql)\n"
            "            \"${ctl[@]}\" \"$1\" ;;\n"
            "        2:stop:postgresql)\n"
            "            if \"${ctl[@]}\" status > /dev/null; then \"${ctl[@]}\" stop; fi ;;\n"
            "        2:disable:postgresql) ;;\n"
            "        *) echo \"no stand-in for systemctl $*\" >&2; return 1 ;;\n"
            "    esac\n"
            "}\n"
            "apt-get() { [[ $1 == install ]] && shift && dpkg-query -W \"$@\" > /dev/null; }\n"
            "cd '" +
            s_kiosk->folder() + "'\n" + commands;
        const std::string scriptPath = s_kiosk->path("step.sh");
        writeFileBytes(scriptPath, script);
        std::vector<std::string> argv = {"env",
                                         "-u",
                                         "PGHOST",
                                         "-u",
                                         "PGUSER",
                                         "-u",
                                         "PGDATABASE",
                                         "-u",
                                         "PGSERVICE",
                                         "HOME=" + home(),
                                         "PGPASSFILE=" + home() + "/.pgpass",
                                         "PGSSLROOTCERT=" + home() + "/.postgresql/root.crt",
                                         "PSQLRC=" + home() + "/.psqlrc",
                                         "PGPORT=" + port(),
                                         "PATH=" URNA_PG_BINDIR ":" + std::string(getenv("PATH")),
                                         "setsid",
                                         "-w"};
        if (input.empty()) {
            // Whatever asks for a password gets it, as often as it asks.
            for (const char* word :
                 {"bash", "-c", "yes -- \"$1\" | bash -e -x \"$2\"", "step", kPassword})
                argv.push_back(word);
            argv.push_back(scriptPath);
        } else {
            writeFileBytes(s_kiosk->path("step.in"), input);
            argv.insert(argv.end(), {"bash", "-e", "-x", scriptPath});
        }
        ChildProgram child(argv, s_kiosk->folder());
        return child.finish(std::chrono::seconds(120));
    }
    static ProgramRun runScript(const std::string& commands) {
        return runScript(commands, *s_primary);
    }

    static ProgramRun runBlock(const GuideBlock& block) {
        if (!block.machine.empty() && block.machine != "standby")
            return {1, "", "a block for the machine \"" + block.machine + "\", which is none"};
        const Machine& machine = block.machine == "standby" ? *s_standby : *s_primary;
        const std::string text = onThisMachine(block.text, machine);
        if (block.language == "sh")
            return runScript(text, machine);
        if (block.language == "psql") {
            // Typed into the psql that the text before it names; \password asks twice.
            std::string named;
            const std::regex code("`([^`]*\\bpsql\\b[^`]*)`");
            for (std::sregex_iterator it(block.prose.begin(), block.prose.end(), code), end;
                 it != end; ++it)
                named = (*it)[1];
            if (named.empty())
                return {1, "", "no psql command named before the block"};
            std::string input;
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);) {
                input += line + "\n";
                if (line.starts_with("\\password"))
                    input += std::string(kPassword) + "\n" + kPassword + "\n";
            }
            return runScript(onThisMachine(named, machine) + " < step.in\n", machine, input);
        }
        return {1, "", "a block of \"" + block.language + "\", which the guide's test cannot run"};
    }

    static void runBlocks(const std::vector<GuideBlock>& blocks) {
        ASSERT_FALSE(blocks.empty());
        for (const GuideBlock& block : blocks) {
            const ProgramRun run = runBlock(block);
            ASSERT_EQ(run.exitCode, 0) << "the block\n"
                                       << block.text << "failed:\n"
                                       << run.out << run.err;
        }
    }

    static std::string twoServers() {
        return guideSection(readGuide("several-kiosks.md"), "## Two servers", "## ");
    }

    // Each part of the guide once, in order.
    static void followStepByStep() {
        if (std::exchange(s_stepsDone, true))
            return;
        runBlocks(
            guideBlocks(guideSection(readGuide("several-kiosks.md"), "## Step by step", "## ")));
    }
    static void followTwoServers() {
        ASSERT_NO_FATAL_FAILURE(followStepByStep());
        if (std::exchange(s_twoServersDone, true))
            return;
        const std::string section = twoServers();
        const std::string setUp = part(section, "", "\n5. **On each kiosk**");
        ASSERT_NO_FATAL_FAILURE(runBlocks(guideBlocks(setUp)));
        // The kiosk's server check says whether the standby is attached: it is, once the primary
        // sees it stream, as an administrator would wait for it.
        ASSERT_TRUE(waitUntil([] {
            return s_primary->server->adminSql(
                       "postgres",
                       "SELECT count(*) FROM pg_stat_replication WHERE sync_state = 'sync' AND "
                       "state = 'streaming'") == "1";
        })) << "the standby never streamed";
        runBlocks(guideBlocks(part(section, "\n5. **On each kiosk**", kFailover)));
    }

    // The text of section from the line that starts with begin (or its start) to the line that
    // starts with end; raises std::runtime_error when one is missing.
    static std::string part(const std::string& section, const std::string& begin,
                            const std::string& end) {
        const size_t from = begin.empty() ? 0 : section.find(begin);
        const size_t to = end.empty() ? section.size() : section.find(end);
        if (from == std::string::npos || to == std::string::npos || to < from)
            throw std::runtime_error("\"Two servers\" has no \"" + begin + "\" ... \"" + end +
                                     "\"");
        return section.substr(from, to - from);
    }
    static constexpr const char* kFailover = "\n**When the primary is lost**";

    static std::string primarySql(const std::string& sql) {
        return s_primary->server->adminSql("urna", sql);
    }
    static std::string standbySql(const std::string& sql) {
        return s_standby->server->adminSql("urna", sql);
    }

    static inline KioskDir* s_kiosk = nullptr;
    static inline Machine* s_primary = nullptr;
    static inline Machine* s_standby = nullptr;
    static inline bool s_stepsDone = false;
    static inline bool s_twoServersDone = false;
};

TEST_F(SeveralKiosksGuide, StepByStepRunsAsWrittenOnAFreshServerWithTls) {
    ASSERT_NO_FATAL_FAILURE(followStepByStep());

    // The kiosk set up by the steps reaches the server over TLS, its certificate checked.
    const ProgramRun check = runScript("~/urna/kiosk/urna-operator server check\n");
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_TRUE(contains(check.out, "отвечает киоску")) << check.out;
    const std::string conninfo = "host=localhost port=" + port() +
                                 " dbname=urna user=kiosk1 sslmode=verify-full passfile=" + home() +
                                 "/.pgpass sslrootcert=";
    const ProgramRun tls =
        runScript("psql '" + conninfo + home() + "/.postgresql/root.crt' -c '\\conninfo'\n");
    EXPECT_TRUE(contains(tls.out, "SSL connection")) << tls.out << tls.err;

    // A certificate from another authority, or for another name, is refused.
    ASSERT_EQ(runScript("openssl req -x509 -new -noenc -newkey ec -pkeyopt "
                        "ec_paramgen_curve:prime256v1 -subj /CN=other -keyout other.key -out "
                        "other.crt 2>/dev/null\n")
                  .exitCode,
              0);
    const std::string otherAuthority = conninfo + s_kiosk->path("other.crt");
    EXPECT_TRUE(contains(errorOf(otherAuthority), "certificate verify failed"))
        << errorOf(otherAuthority);
    std::string otherName = conninfo + home() + "/.postgresql/root.crt";
    replaceAll(otherName, "host=localhost", "host=vybory.example hostaddr=127.0.0.1");
    EXPECT_TRUE(contains(errorOf(otherName), "does not match host name \"vybory.example\""))
        << errorOf(otherName);
}

TEST_F(SeveralKiosksGuide, TwoServersRunAsWrittenAndSurviveTheLossOfThePrimary) {
    ASSERT_NO_FATAL_FAILURE(followTwoServers());
    // The kiosk checks in as fast as the test asks (the superuser's setting in the guide).
    primarySql("UPDATE urna.settings SET check_in_interval = '0'");

    const std::string primaryLabel = "localhost:" + port();
    const std::string standbyLabel = "vybory2.school.local:" + port();
    const ProgramRun check = runScript("~/urna/kiosk/urna-operator server check\n");
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_TRUE(contains(check.out, "Сервер выборов " + primaryLabel + " отвечает киоску"))
        << check.out;
    EXPECT_TRUE(contains(check.out,
                         "(synchronous_standby_names = 'standby1'); синхронных "
                         "резервных серверов подключено: 1."))
        << check.out;
    EXPECT_TRUE(contains(check.out, "  " + primaryLabel + " — основной\n  " + standbyLabel +
                                        " — резервный (только читает)\n"))
        << check.out;

    // A check-in through the kiosk's own store, with the string and password file that the steps
    // wrote, is on both servers.
    const std::optional<std::string> conninfo = readServerConninfo(kioskProgram());
    ASSERT_TRUE(conninfo);
    server::ServerElection kiosk(*conninfo, kioskProgram());
    EXPECT_TRUE(kiosk.checkIn("Иванова Мария").accepted);
    const std::string voters =
        "SELECT string_agg(folded_name, ',' ORDER BY folded_name) FROM urna.voters";
    EXPECT_EQ(primarySql(voters), "иванова мария");
    EXPECT_TRUE(waitUntil([&] { return standbySql(voters) == "иванова мария"; }))
        << standbySql(voters);

    // The primary lost at once; the runbook's blocks, as written, make the standby the primary.
    s_primary->server->stopImmediately();
    const std::string section = twoServers();
    ASSERT_NO_FATAL_FAILURE(runBlocks(guideBlocks(part(section, kFailover, ""))));

    // The same kiosk goes on: the press that meets the lost connection may fail, the next one
    // reaches the new primary, which has the check-in made before exactly once.
    std::optional<server::ServerElection::CheckIn> again;
    for (int press = 0; press < 2 && !again; ++press) {
        try {
            again = kiosk.checkIn("ИВАНОВА мария");
        } catch (const Error&) {
        }
    }
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->accepted);
    EXPECT_TRUE(kiosk.checkIn("Петров Пётр").accepted);
    EXPECT_EQ(standbySql(voters), "иванова мария,петров пётр");
    const ProgramRun after = runScript("~/urna/kiosk/urna-operator server check\n");
    EXPECT_TRUE(contains(after.out, "Сервер выборов " + standbyLabel + " отвечает киоску"))
        << after.out;
    EXPECT_TRUE(contains(after.out, "Записи не ждут резервного сервера.")) << after.out;
}

}  // namespace
}  // namespace urna::test
