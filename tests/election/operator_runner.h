// Runs the built urna-operator command as a second process, with its input on a pipe or on a
// terminal, and collects its exit status and output.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace urna::test {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;      // the messages: standard error without the journal's lines
    std::string journal;  // the journal's lines ("urna-operator: <event>", the event in English)
};

// The journal's lines of standard error, apart from the messages the verbs' tests compare whole:
// the messages that start "urna-operator: " go on in Russian.
inline void separateJournal(Outcome& outcome) {
    constexpr std::string_view kPrefix = "urna-operator: ";
    std::string messages;
    for (size_t at = 0; at < outcome.err.size();) {
        size_t end = outcome.err.find('\n', at);
        end = end == std::string::npos ? outcome.err.size() : end + 1;
        const std::string_view line = std::string_view(outcome.err).substr(at, end - at);
        const bool journal = line.starts_with(kPrefix) && line.size() > kPrefix.size() &&
                             line[kPrefix.size()] >= 'a' && line[kPrefix.size()] <= 'z';
        (journal ? outcome.journal : messages) += line;
        at = end;
    }
    outcome.err = std::move(messages);
}

inline std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(fd);
    return text;
}

inline int exitCodeOf(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

[[noreturn]] inline void execOperator(const std::vector<std::string>& arguments,
                                      const std::string& program = URNA_OPERATOR_PATH) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// Runs the command with input on a pipe (not a terminal) as its standard input.
inline Outcome runOperator(const std::vector<std::string>& arguments, const std::string& input,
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
    separateJournal(outcome);
    return outcome;
}

// Adds what the command writes to its terminal to transcript until text appears, the command
// ends or 20 s pass.
inline void readTerminalUntil(int terminal, const std::string& text, std::string& transcript) {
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

// Runs the command on a terminal with the arguments, typing each line after the prompt it answers.
inline Outcome runOperatorOnTerminal(
    const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& dialogue) {
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        return {};
    if (child == 0)
        execOperator(arguments);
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

}  // namespace urna::test
