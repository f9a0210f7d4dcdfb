#include "terminal_input.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>

namespace urna::tool {
namespace {

struct termios g_savedTerminal;

// An interrupt while the echo is off must not leave the operator's terminal silent.
void restoreTerminalAndDie(int signalNumber) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

std::optional<std::string> readLine() {
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::optional<std::string> readHiddenLine(const char* prompt) {
    if (tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        return readLine();
    }

    for (int signalNumber : kInterrupts)
        std::signal(signalNumber, restoreTerminalAndDie);
    struct termios silent = g_savedTerminal;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    silent.c_lflag |= ECHONL;
    // The echo goes off before the prompt shows, so that nothing typed after it is echoed.
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    std::optional<std::string> line = readLine();
    tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
    for (int signalNumber : kInterrupts)
        std::signal(signalNumber, SIG_DFL);
    return line;
}

}  // namespace urna::tool
