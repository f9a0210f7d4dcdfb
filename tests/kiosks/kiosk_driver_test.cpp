// The kiosk driver that the eight kiosk tests run, on a server that cannot be reached: it answers
// the boxes of the kiosk's start-up, reports them, and gives up with status 3 at its deadline
// rather than waiting on a box no one answers.
#include <gtest/gtest.h>

#include <chrono>

#include "support/child_program.h"
#include "support/kiosk_dir.h"

namespace urna::test {
namespace {

TEST(KioskDriver, AnUnreachableServerEndsItWithStatus3AtItsDeadline) {
    KioskDir files(false);
    const std::string voters = files.path("voters.txt");
    writeFileBytes(voters, "1 1 1 1 1 1 Иванов Иван\n");
    ChildProgram driver({URNA_KIOSK_DRIVER_PATH, "--give-up-after", "1",
                         "host=" + files.folder() + "none port=5432 dbname=x user=y", voters});
    // A bound on the hang this test is about, far above the driver's second.
    const ProgramRun run = driver.finish(std::chrono::minutes(2));
    ASSERT_EQ(run.exitCode, 3) << run.out << run.err;
    // The kiosk says what is wrong, from its start-up on.
    EXPECT_EQ(run.out.rfind("error Нет связи с сервером выборов", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find("accepted"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("a press fails for 1 s"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace urna::test
