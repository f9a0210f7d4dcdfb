// A program running as a child process (no shell) that a test talks to while it runs: the test
// writes lines to its standard input and reads what it prints line by line as it comes. The child
// is killed when the thread that started it ends, so a test program that is killed leaves no
// child behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

namespace urna::test {

class ChildProgram {
public:
    // argv[0] is the program (looked up in PATH when it holds no "/"); the child runs in folder
    // when one is given. Raises std::runtime_error when it cannot be started.
    explicit ChildProgram(const std::vector<std::string>& argv, const std::string& folder = "");
    // Kills the child if it still runs.
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    pid_t pid() const { return m_pid; }
    // Writes the line and a newline to its standard input; false when it reads no more.
    bool send(const std::string& line);
    // The next line of its standard output that wanted accepts, skipping the lines before it;
    // std::nullopt when the output ends first.
    std::optional<std::string> nextLine(const std::function<bool(const std::string&)>& wanted);
    // Closes its standard input, waits for its end and returns all it printed and its status.
    // A child still printing after killAfter is killed (its run then has exit code -1): a test's
    // bound on a program that hangs, not a time the test relies on.
    ProgramRun finish(std::chrono::seconds killAfter = std::chrono::hours(1));

private:
    void readOutput(int out, int err);
    void closeInput();

    pid_t m_pid = -1;
    int m_input = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_printed;
    std::string m_out, m_err;
    size_t m_lineStart = 0;  // of m_out: the lines before it nextLine has looked at
    bool m_outputEnded = false;
};

}  // namespace urna::test
