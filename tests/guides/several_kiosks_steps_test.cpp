// The several-kiosks guide's steps (docs/several-kiosks.md), run as written on a fresh throwaway
// cluster: every fenced block of "Step by step", in order, with only the server's host, address,
// network and folders put in for this machine's. The system's commands that a test cannot run
// (sudo, systemctl, apt-get) are stand-ins that do the same to the throwaway cluster. An edit that
// breaks the steps fails here; new blocks and new logins are run as they come.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "server_store/server_connection.h"
#include "support/child_program.h"
#include "support/kiosk_dir.h"
#include "support/test_server.h"

namespace urna::test {
namespace {

namespace fs = std::filesystem;

// Every login the steps make gets this password: a ':' and a '\' that the password file must
// escape, and letters outside ASCII.
constexpr const char* kPassword = "Пароль:с\\чертой";

struct Block {
    std::string info;   // the word after the opening fence: sh or psql
    std::string text;   // without the list's indentation
    std::string prose;  // the text between the previous block and this one
};

std::string section(const std::string& text, const std::string& heading, const char* next) {
    const size_t begin = text.find("\n" + heading + "\n");
    if (begin == std::string::npos)
        throw std::runtime_error("docs/several-kiosks.md has no \"" + heading + "\"");
    const size_t end = text.find(next, begin + heading.size() + 2);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::vector<Block> stepBlocks() {
    std::ifstream in(std::string(URNA_SOURCE_DIR) + "/docs/several-kiosks.md");
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string steps = section(whole.str(), "## Step by step", "\n## ");
    std::vector<Block> blocks;
    std::istringstream lines(steps);
    std::string line, prose;
    Block* open = nullptr;
    size_t indent = 0;
    while (std::getline(lines, line)) {
        const size_t first = line.find_first_not_of(' ');
        const bool fence = first != std::string::npos && line.compare(first, 3, "```") == 0;
        if (open && fence) {
            open = nullptr;
        } else if (open) {
            open->text += (line.size() >= indent ? line.substr(indent) : std::string()) + "\n";
        } else if (fence) {
            blocks.push_back({line.substr(first + 3), "", std::exchange(prose, {})});
            open = &blocks.back();
            indent = first;
        } else {
            prose += line + "\n";
        }
    }
    return blocks;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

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

class SeveralKiosksSteps : public ::testing::Test {
protected:
    SeveralKiosksSteps() : m_server(false, freePort()) {
        // Debian's layout: the settings of conf.d come last and win.
        fs::create_directory(m_server.dataFolder() + "/conf.d");
        std::ofstream(m_server.dataFolder() + "/postgresql.conf", std::ios::app)
            << "include_dir = 'conf.d'\n";
        fs::create_directories(home() + "/urna/kiosk");
        fs::copy_file(URNA_OPERATOR_PATH, home() + "/urna/kiosk/urna-operator");
        std::ofstream(home() + "/.psqlrc") << "\\set ON_ERROR_STOP on\n";
    }

    std::string home() const { return m_kiosk.path("home"); }

    // What a block may name that differs on this machine.
    std::string onThisMachine(std::string text) const {
        replaceAll(text, "/etc/postgresql/15/main", m_server.dataFolder());
        replaceAll(text, "vybory.school.local", "localhost");
        replaceAll(text, "10.0.0.0/24", "127.0.0.1/32");
        replaceAll(text, "10.0.0.2", "127.0.0.1");
        replaceAll(text, "listen_addresses = '*'", "listen_addresses = '127.0.0.1'");
        // Not root, the server runs as this test's user, who cannot give files away.
        if (geteuid() != 0)
            replaceAll(text, "-o postgres -g postgres ", "");
        return text;
    }

    // The stand-ins, then the commands. libpq finds the password file and the authority's
    // certificate in the home folder of the system's user database, not in HOME: the variables
    // point it at the test's home.
    ProgramRun runScript(const std::string& commands, const std::string& input = {}) {
        const std::string asServer = geteuid() == 0 ? "runuser -u postgres -- " : "";
        const std::string script =
            "sudo() {\n"
            "    local server=\n"
            "    while [[ $# -gt 0 && $1 == -* ]]; do\n"
            "        if [[ $1 == -u ]]; then [[ $2 == postgres ]] && server=1; shift; fi\n"
            "        shift\n"
            "    done\n"
            "    if [[ -n $server ]]; then PGHOST='" +
            m_server.socketFolder() + "' PGUSER=" + TestServer::kAdmin +
            " \"$@\"; else \"$@\"; fi\n"
            "}\n"
            "systemctl() {\n"
            "    [[ $# == 2 && $2 == postgresql && ($1 == restart || $1 == reload) ]] ||\n"
            "        { echo \"no stand-in for systemctl $*\" >&2; return 1; }\n"
            "    " +
            asServer + "pg_ctl -D '" + m_server.dataFolder() + "' -l '" + m_server.socketFolder() +
            "/log' -w -t 60 \"$1\"\n"
            "}\n"
            "apt-get() { [[ $1 == install ]] && shift && dpkg-query -W \"$@\" > /dev/null; }\n"
            "cd '" +
            m_kiosk.folder() + "'\n" + commands;
        const std::string scriptPath = m_kiosk.path("step.sh");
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
                                         "PGPORT=" + std::to_string(m_server.port()),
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
            writeFileBytes(m_kiosk.path("step.in"), input);
            argv.insert(argv.end(), {"bash", "-e", "-x", scriptPath});
        }
        ChildProgram child(argv, m_kiosk.folder());
        return child.finish(std::chrono::seconds(120));
    }

    ProgramRun runBlock(const Block& block) {
        const std::string text = onThisMachine(block.text);
        if (block.info == "sh")
            return runScript(text);
        if (block.info == "psql") {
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
            return runScript(onThisMachine(named) + " < step.in\n", input);
        }
        return {1, "", "a block of \"" + block.info + "\", which the steps' test cannot run"};
    }

    KioskDir m_kiosk;
    TestServer m_server;
};

TEST_F(SeveralKiosksSteps, RunAsWrittenOnAFreshServerWithTls) {
    const std::vector<Block> blocks = stepBlocks();
    ASSERT_FALSE(blocks.empty());
    for (const Block& block : blocks) {
        const ProgramRun run = runBlock(block);
        ASSERT_EQ(run.exitCode, 0) << "the block\n"
                                   << block.text << "failed:\n"
                                   << run.out << run.err;
    }

    // The kiosk set up by the steps reaches the server over TLS, its certificate checked.
    const ProgramRun check = runScript("~/urna/kiosk/urna-operator server check\n");
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_NE(check.out.find("отвечает киоску"), std::string::npos) << check.out;
    const std::string conninfo = "host=localhost port=" + std::to_string(m_server.port()) +
                                 " dbname=urna user=kiosk1 sslmode=verify-full passfile=" + home() +
                                 "/.pgpass sslrootcert=";
    const ProgramRun tls =
        runScript("psql '" + conninfo + home() + "/.postgresql/root.crt' -c '\\conninfo'\n");
    EXPECT_NE(tls.out.find("SSL connection"), std::string::npos) << tls.out << tls.err;

    // A certificate from another authority, or for another name, is refused.
    ASSERT_EQ(runScript("openssl req -x509 -new -noenc -newkey ec -pkeyopt "
                        "ec_paramgen_curve:prime256v1 -subj /CN=other -keyout other.key -out "
                        "other.crt 2>/dev/null\n")
                  .exitCode,
              0);
    const std::string otherAuthority = conninfo + m_kiosk.path("other.crt");
    EXPECT_NE(errorOf(otherAuthority).find("certificate verify failed"), std::string::npos)
        << errorOf(otherAuthority);
    std::string otherName = conninfo + home() + "/.postgresql/root.crt";
    replaceAll(otherName, "host=localhost", "host=vybory.example hostaddr=127.0.0.1");
    EXPECT_NE(errorOf(otherName).find("does not match host name \"vybory.example\""),
              std::string::npos)
        << errorOf(otherName);
}

}  // namespace
}  // namespace urna::test
