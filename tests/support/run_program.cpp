/*
 * Runs a program to its end in one call, by starting a ChildProgram and returning what its
 * finish() gives.
 */
#include "support/run_program.h"

#include "support/child_program.h"

namespace urna::test {

ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& folder) {
    return ChildProgram(argv, folder).finish();
}

}  // namespace urna::test
