#include "support/test_server.h"

#include "support/run_program.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace urna::test {
namespace {

const std::string kBinFolder = URNA_PG_BINDIR;

void appendToFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::app);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// Starts a shell that waits for this process to end, however it ends (its read of the pipe then
// sees the end of the file), and then stops the server at once and removes its folder: a test
// program that crashes or is killed leaves no server behind. The shell is no child of this
// process and runs in a session of its own, so that neither a kill of this process's children
// (CTest's time-out kills the test's whole tree) nor a signal to its process group (Ctrl-C)
// ends it first.
int startWatchdog(const std::string& pgCtl, const std::string& dataFolder,
                  const std::string& folder, const std::string& passwordFile) {
    const std::string asServer = geteuid() == 0 ? "runuser -u postgres -- " : "";
    const std::string script =
        "read unused; " + asServer + "\"$1\" -D \"$2\" -m immediate -w stop; rm -rf \"$3\" \"$4\"";
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        setsid();
        if (fork() != 0)
            _exit(0);  // the watchdog, its grandchild, is left to init
        dup2(pipeFds[0], STDIN_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        for (int fd = 3; fd < 1024; ++fd)
            close(fd);
        execl("/bin/sh", "sh", "-c", script.c_str(), "sh", pgCtl.c_str(), dataFolder.c_str(),
              folder.c_str(), passwordFile.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return pipeFds[1];
}

}  // namespace

void TestServer::makeFolder() {
    // A short fixed parent: the socket's path must stay within the 107 bytes of a unix address,
    // and under root the postgres user must be able to reach the folder.
    char pattern[] = "/tmp/urna-pg-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    m_folder = pattern;
    m_dataFolder = m_folder + "/data";
    if (geteuid() == 0) {
        const passwd* postgres = getpwnam("postgres");
        if (!postgres || chown(m_folder.c_str(), postgres->pw_uid, postgres->pw_gid) != 0)
            throw std::runtime_error("no postgres user to run the test server as");
    }
    m_passwordFile = m_folder + ".pgpass";
    const int fd = open(m_passwordFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create " + m_passwordFile);
    close(fd);
    m_watchdog = startWatchdog(kBinFolder + "/pg_ctl", m_dataFolder, m_folder, m_passwordFile);
}

void TestServer::appendSettings(bool durable) {
    // Socket only, in the private folder.
    appendToFile(m_dataFolder + "/postgresql.conf",
                 "listen_addresses = ''\n"
                 "unix_socket_directories = '" +
                     m_folder +
                     "'\n"
                     "port = " +
                     std::to_string(m_port) +
                     "\n"
                     "fsync = " +
                     (durable ? "on" : "off") +
                     "\n"
                     "max_connections = 60\n");
}

TestServer::TestServer(bool durable, int port) : m_port(port) {
    makeFolder();
    run(kBinFolder + "/initdb",
        "-D " + m_dataFolder + " -U " + kAdmin + " -A trust -E UTF8 --locale=C --no-sync", true);
    appendSettings(durable);
    std::ofstream(m_dataFolder + "/pg_hba.conf", std::ios::trunc)
        << "local all " << kAdmin << " trust\n"
        << "local replication " << kAdmin << " trust\n"
        << "local all all scram-sha-256\n";
    start();
}

TestServer::TestServer(const TestServer& primary, const std::string& standbyName, bool durable)
    : m_port(kDefaultPort) {
    makeFolder();
    becomeStandbyOf(primary, standbyName, durable);
}

void TestServer::becomeStandbyOf(const TestServer& primary, const std::string& standbyName,
                                 bool durable) {
    if (m_running) {
        run(kBinFolder + "/pg_ctl", "-D " + m_dataFolder + " -m immediate -w stop", true);
        m_running = false;
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_dataFolder, ignored);
    // The standby's name goes into primary_conninfo with the rest of the string.
    run(kBinFolder + "/pg_basebackup",
        "-D " + m_dataFolder + " -R -X stream -c fast --no-sync -d postgresql:///postgres?host=" +
            primary.socketFolder() + "&port=" + std::to_string(primary.port()) + "&user=" + kAdmin +
            "&application_name=" + standbyName,
        true);
    appendSettings(durable);
    start();
}

void TestServer::promote() {
    run(kBinFolder + "/pg_ctl", "-D " + m_dataFolder + " -w -t 60 promote", true);
}

TestServer::~TestServer() {
    if (m_running) {
        try {
            run(kBinFolder + "/pg_ctl", "-D " + m_dataFolder + " -m fast -w stop", true);
        } catch (const std::exception&) {
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
    std::filesystem::remove(m_passwordFile, ignored);
    close(m_watchdog);
}

std::string TestServer::run(const std::string& program, const std::string& arguments,
                            bool asServer) {
    std::vector<std::string> argv;
    if (asServer && geteuid() == 0)
        argv = {"runuser", "-u", "postgres", "--"};
    argv.push_back(program);
    // The arguments are this class's own folder names and fixed options: no blanks inside.
    for (size_t begin = 0; begin < arguments.size();) {
        const size_t end = std::min(arguments.find(' ', begin), arguments.size());
        argv.push_back(arguments.substr(begin, end - begin));
        begin = end + 1;
    }
    const ProgramRun result = runProgram(argv, m_folder);
    if (result.exitCode != 0)
        throw std::runtime_error(program + " " + arguments + " failed:\n" + result.out +
                                 result.err);
    return result.out;
}

void TestServer::start() {
    run(kBinFolder + "/pg_ctl", "-D " + m_dataFolder + " -l " + m_folder + "/log -w -t 60 start",
        true);
    m_running = true;
}

void TestServer::stopImmediately() {
    run(kBinFolder + "/pg_ctl", "-D " + m_dataFolder + " -m immediate -w stop", true);
    m_running = false;
}

std::string TestServer::conninfo() const {
    return "host=" + m_folder + " port=" + std::to_string(m_port);
}

std::string TestServer::adminConninfo(const std::string& database) const {
    return conninfo() + " user=" + kAdmin + " dbname=" + database;
}

std::string TestServer::adminSql(const std::string& database, const std::string& sql) {
    return sqlAs(adminConninfo(database), sql);
}

std::string TestServer::sqlAs(const std::string& conninfo, const std::string& sql) {
    const ProgramRun result = runProgram({kBinFolder + "/psql", "-X", "-q", "-A", "-t", "-v",
                                          "ON_ERROR_STOP=1", "-d", conninfo, "-c", sql},
                                         m_folder);
    if (result.exitCode != 0)
        throw std::runtime_error("psql failed on: " + sql + "\n" + result.err);
    std::string output = result.out;
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

void TestServer::createDatabase(const std::string& name) {
    adminSql("postgres", "CREATE DATABASE " + name);
}

void TestServer::createLogin(const std::string& role, const std::string& group,
                             const std::string& password) {
    adminSql("postgres",
             "CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "' IN ROLE " + group);
    appendToFile(m_passwordFile,
                 "*:" + std::to_string(m_port) + ":*:" + role + ":" + password + "\n");
}

}  // namespace urna::test
