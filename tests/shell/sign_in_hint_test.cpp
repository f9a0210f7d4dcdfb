// A kiosk started without an operator sign-in says on standard error how to set one.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "support/kiosk_process.h"

namespace urna {
namespace {

// What the kiosk wrote to standard error by the time it has removed a crash's leftover temporary,
// which it does right after the hint.
std::string stderrOfRunningKiosk(const test::KioskDir& dir) {
    const std::string log = std::filesystem::temp_directory_path() /
                            ("urna-stderr-" + std::to_string(::getpid()) + ".txt");
    const std::string leftover = dir.path(".urnacount1.ini.tmp-Ab3xYz");
    test::writeFileBytes(leftover, "half");
    std::string text;
    {
        test::KioskProcess kiosk(dir, log);
        EXPECT_TRUE(kiosk.waitUntilLocked());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (test::fileExists(leftover) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(test::fileExists(leftover));
        text = test::readFileBytes(log);
    }
    std::filesystem::remove(log);
    return text;
}

// The hint's lines, without Qt's notes and the rest of the journal.
std::string signInHints(const std::string& text) {
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? end : end - at + 1);
        if (line.starts_with("urna: no operator sign-in"))
            kept += line;
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return kept;
}

TEST(SignInHint, AKioskWithoutSignInSaysHowToSetIt) {
    test::KioskDir dir;
    EXPECT_EQ(signInHints(stderrOfRunningKiosk(dir)),
              "urna: no operator sign-in is set, so the settings stay closed: run " + dir.folder() +
                  "urna-operator to set it\n");

    storeOperatorSettings(operatorSettingsPath(dir.exePath()), "admin", "secret");
    EXPECT_EQ(signInHints(stderrOfRunningKiosk(dir)), "");
}

}  // namespace
}  // namespace urna
