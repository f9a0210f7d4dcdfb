// The tests' throwaway cluster goes away however the test program that started it ends: at its
// normal end, killed, and killed together with its children as CTest's time-out kills a test.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_program.h"

namespace urna::test {
namespace {

// Whether the process runs (a zombie, ended but not yet reaped, does not).
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t nameEnd = text.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < text.size() && text[nameEnd + 2] != 'Z';
}

std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t nameEnd = text.rfind(')');
        if (nameEnd == std::string::npos)
            continue;
        std::istringstream fields(text.substr(nameEnd + 2));
        char state = 0;
        pid_t ppid = 0;
        fields >> state >> ppid;
        if (ppid == parent)
            children.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return children;
}

// As CTest ends a test that overran its time: the process stopped, its children killed the same
// way, depth first, then the process itself.
void killWithChildren(pid_t pid) {
    kill(pid, SIGSTOP);
    for (const pid_t child : childrenOf(pid))
        killWithChildren(child);
    kill(pid, SIGKILL);
}

bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

enum class Ending { Normally, Killed, KilledWithItsChildren };

class ClusterEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(ClusterEnding, LeavesNoServerAndNoFolder) {
    ChildProgram holder({URNA_TEST_SERVER_HOLDER_PATH});
    const std::optional<std::string> line =
        holder.nextLine([](const std::string&) { return true; });
    ASSERT_TRUE(line) << holder.finish().err;
    std::istringstream fields(*line);
    std::string folder;
    pid_t server = 0;
    fields >> folder >> server;
    ASSERT_TRUE(running(server)) << *line;

    if (GetParam() == Ending::Killed)
        kill(holder.pid(), SIGKILL);
    else if (GetParam() == Ending::KilledWithItsChildren)
        killWithChildren(holder.pid());
    holder.finish();  // closes its input: the normal end

    // Bounds on a clean-up that never comes, far above the seconds it takes.
    const bool stopped = waitUntil([&] { return !running(server); }, std::chrono::minutes(2));
    EXPECT_TRUE(stopped) << "the server of " << folder << " runs on";
    if (stopped) {
        EXPECT_TRUE(
            waitUntil([&] { return !std::filesystem::exists(folder); }, std::chrono::minutes(1)))
            << folder << " is left";
    } else {
        kill(server, SIGQUIT);  // the server's own immediate stop
        waitUntil([&] { return !running(server); }, std::chrono::minutes(1));
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::remove(folder + ".pgpass", ignored);
}

std::string endingName(const ::testing::TestParamInfo<Ending>& info) {
    switch (info.param) {
        case Ending::Normally:
            return "Normally";
        case Ending::Killed:
            return "Killed";
        case Ending::KilledWithItsChildren:
            break;
    }
    return "KilledWithItsChildren";
}

INSTANTIATE_TEST_SUITE_P(Endings, ClusterEnding,
                         ::testing::Values(Ending::Normally, Ending::Killed,
                                           Ending::KilledWithItsChildren),
                         endingName);

}  // namespace
}  // namespace urna::test
