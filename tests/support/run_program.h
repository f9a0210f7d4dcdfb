// Runs a program as a child process (no shell) and collects what it printed and its exit status.
#pragma once

#include <string>
#include <vector>

namespace urna::test {

struct ProgramRun {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// argv[0] is the program (looked up in PATH when it holds no "/"). Standard input is empty; the
// child runs in folder when one is given.
ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& folder = "");

}  // namespace urna::test
