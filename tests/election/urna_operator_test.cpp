// Runs the built urna-operator command and checks what the kiosk then accepts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "election/codec.h"
#include "election/operator_settings.h"
#include "election/paths.h"
#include "support/kiosk_dir.h"

namespace urna {
namespace {

using test::fileExists;
using test::KioskDir;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(fd);
    return text;
}

int exitCodeOf(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

[[noreturn]] void execOperator(const std::vector<std::string>& arguments,
                               const std::string& program = URNA_OPERATOR_PATH) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// Runs the command with input on a pipe (not a terminal) as its standard input.
Outcome runOperator(const std::vector<std::string>& arguments, const std::string& input,
                    const std::string& program = URNA_OPERATOR_PATH) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        execOperator(arguments, program);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // The input and the outputs are far smaller than a pipe's buffer.
    if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        return {};
    close(in[1]);
    Outcome outcome;
    outcome.out = readAll(out[0]);
    outcome.err = readAll(err[0]);
    outcome.exitCode = exitCodeOf(child);
    return outcome;
}

// Adds what the command writes to its terminal to transcript until text appears, the command
// ends or 20 s pass.
void readTerminalUntil(int terminal, const std::string& text, std::string& transcript) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (transcript.find(text) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[256];
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0)
            break;
        transcript.append(buffer, static_cast<size_t>(got));
    }
}

// Runs the command on a terminal, typing each line after the prompt it answers.
Outcome runOperatorOnTerminal(const std::string& folder,
                              const std::vector<std::pair<std::string, std::string>>& dialogue) {
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        return {};
    if (child == 0)
        execOperator({folder});
    Outcome outcome;
    for (const auto& [prompt, line] : dialogue) {
        readTerminalUntil(terminal, prompt, outcome.out);
        const std::string typed = line + "\n";
        if (write(terminal, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
            break;
    }
    readTerminalUntil(terminal, "\x04", outcome.out);  // to the end of its output
    close(terminal);
    outcome.exitCode = exitCodeOf(child);
    return outcome;
}

std::string settingsIn(const KioskDir& kiosk) {
    return operatorSettingsPath(kiosk.exePath());
}

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(UrnaOperator, StoresTheLoginAndPasswordReadFromStandardInput) {
    KioskDir kiosk;
    const Outcome outcome =
        runOperator({"--password-stdin", kiosk.folder()}, "Оператор школы\nпароль 1\n");

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out,
              "The operator login and password are stored in " + settingsIn(kiosk) + "\n");
    EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), utf8ToCp1251("Оператор школы"), "пароль 1"));
    EXPECT_FALSE(operatorSignInMatches(kiosk.exePath(), utf8ToCp1251("Оператор школы"), "пароль"));
    EXPECT_EQ(modeOf(settingsIn(kiosk)), 0600u);
    EXPECT_EQ(test::readFileBytes(settingsIn(kiosk)).find("пароль"), std::string::npos);
}

TEST(UrnaOperator, AcceptsScriptLinesEndingInCrLfAndAFolderWithoutSlash) {
    KioskDir kiosk;
    std::string folder = kiosk.folder();
    folder.pop_back();
    const Outcome outcome = runOperator({folder, "--password-stdin"}, "admin\r\nsecret");

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), "admin", "secret"));
}

TEST(UrnaOperator, WithoutAFolderSetsTheKioskBesideIt) {
    KioskDir kiosk;
    const std::string copy = kiosk.path("urna-operator");
    std::filesystem::copy_file(URNA_OPERATOR_PATH, copy);
    const Outcome outcome = runOperator({"--password-stdin"}, "admin\nsecret\n", copy);

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), "admin", "secret"));
}

TEST(UrnaOperator, RefusesBadInputAndChangesNothing) {
    const struct {
        const char* what;
        std::string input;
        std::string error;
    } cases[] = {
        {"empty login", "\nsecret\n", "urna-operator: the login is empty\n"},
        {"empty password", "admin\n\n", "urna-operator: the password is empty\n"},
        {"no password line", "admin\n",
         "urna-operator: expected the login on the first line and the password on the second\n"},
        {"login outside windows-1251", "admin ☺\nsecret\n",
         "urna-operator: the login holds characters that windows-1251 cannot store\n"},
    };
    for (const auto& bad : cases) {
        KioskDir kiosk;
        const Outcome outcome = runOperator({"--password-stdin", kiosk.folder()}, bad.input);
        EXPECT_EQ(outcome.exitCode, 1) << bad.what;
        EXPECT_EQ(outcome.err, bad.error) << bad.what;
        EXPECT_FALSE(fileExists(settingsIn(kiosk))) << bad.what;
    }
}

TEST(UrnaOperator, RefusesAMissingFolder) {
    KioskDir kiosk;
    const std::string missing = kiosk.path("nowhere");
    const Outcome outcome = runOperator({"--password-stdin", missing}, "admin\nsecret\n");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "urna-operator: no such folder: " + missing + "/\n");
    EXPECT_FALSE(fileExists(missing));
}

TEST(UrnaOperator, HelpAndWrongArguments) {
    const Outcome help = runOperator({"--help"}, "");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: urna-operator [--password-stdin] [KIOSK_FOLDER]\n", 0), 0u);

    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"/tmp", "/tmp"}}) {
        const Outcome outcome = runOperator(wrong, "admin\nsecret\n");
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.err, help.out);
    }
}

TEST(UrnaOperator, AsksOnTheTerminalWithoutEchoingThePassword) {
    KioskDir kiosk;
    const Outcome outcome =
        runOperatorOnTerminal(kiosk.folder(), {{"Login: ", "admin"},
                                               {"Password: ", "hidden words"},
                                               {"Password again: ", "hidden words"}});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.out;
    EXPECT_NE(outcome.out.find("admin"), std::string::npos);  // the login is echoed
    EXPECT_EQ(outcome.out.find("hidden"), std::string::npos) << outcome.out;
    EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), "admin", "hidden words"));
}

TEST(UrnaOperator, TwoDifferentPasswordsOnTheTerminalChangeNothing) {
    KioskDir kiosk;
    const Outcome outcome = runOperatorOnTerminal(
        kiosk.folder(),
        {{"Login: ", "admin"}, {"Password: ", "first"}, {"Password again: ", "second"}});

    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.out.find("urna-operator: the two passwords differ; nothing was changed"),
              std::string::npos)
        << outcome.out;
    EXPECT_FALSE(fileExists(settingsIn(kiosk)));
}

TEST(UrnaOperator, WithoutATerminalAsksForPasswordStdin) {
    KioskDir kiosk;
    const Outcome outcome = runOperator({kiosk.folder()}, "admin\nsecret\nsecret\n");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err,
              "urna-operator: standard input is not a terminal; use --password-stdin\n");
    EXPECT_FALSE(fileExists(settingsIn(kiosk)));
}

}  // namespace
}  // namespace urna
