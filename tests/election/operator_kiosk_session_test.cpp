// urna-operator kiosk session install, stop and start, run as the built command on a throwaway
// root and a kiosk folder with no session running. The running session is tested under Xvfb
// (tests/kiosk_session).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "election_fixture.h"
#include "operator_runner.h"
#include "support/kiosk_dir.h"

namespace urna {
namespace {

using test::fileExists;
using test::KioskDir;
using test::Outcome;
using test::readFileBytes;
using test::runOperator;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A system's root in a temporary directory, with a kiosk folder at /srv/kiosk.
class KioskSessionInstall : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = m_dir.folder();
        // The folder's path ends with a slash. Without it, absolute paths can simply be appended:
        // "/tmp/x/" becomes "/tmp/x", and adding "/etc/passwd" gives "/tmp/x/etc/passwd".
        m_root.pop_back();
        // mkdir makes one level at a time, so the parent comes first. A fatal failure in SetUp
        // keeps the test body from running on a half-built root.
        ASSERT_EQ(mkdir((m_root + "/srv").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((m_root + "/srv/kiosk").c_str(), 0755), 0);
    }
    // Puts the command words and --root in front of the case's own options, so each install
    // through this helper is pointed at the temporary root and not at the machine's real /etc.
    Outcome install(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"kiosk", "session", "install", "--root", m_root});
        return runOperator(arguments, "");
    }
    // Takes the path as the installed system would see it, starting with a slash, and reads it
    // under the temporary root.
    std::string file(const std::string& path) const { return readFileBytes(m_root + path); }

    // Made with false, the directory starts without a voters folder, since here it plays a
    // system's root and not a kiosk.
    KioskDir m_dir{false};
    std::string m_root;
};

constexpr const char* kLightdm = "/etc/lightdm/lightdm.conf.d/50-urna-kiosk.conf";
constexpr const char* kXorg = "/etc/X11/xorg.conf.d/50-urna-kiosk.conf";
constexpr const char* kSessionConf = "/etc/urna/kiosk-session.conf";

TEST_F(KioskSessionInstall, WritesTheAutologinTheServerFlagsAndTheFolderUnderTheRoot) {
    // The folder is given with a trailing slash, and the session file checked below must hold it
    // without one. It is also written as seen from inside the root, with no m_root in front.
    const Outcome outcome = install({"--kiosk", "/srv/kiosk/"});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // The newline at the start pins the section header to the beginning of a line, and the single
    // string requires the three keys to follow it directly and in this order.
    EXPECT_TRUE(contains(file(kLightdm),
                         "\n[Seat:*]\nautologin-user=urna-kiosk\n"
                         "autologin-user-timeout=0\nautologin-session=urna-kiosk\n"))
        << file(kLightdm);
    // In the X server, DontZap turns off the key sequence that kills the server and DontVTSwitch
    // turns off switching to a text console with Ctrl+Alt+Fn. Either one would let a voter leave
    // the kiosk's screen.
    EXPECT_TRUE(contains(file(kXorg),
                         "Section \"ServerFlags\"\n    Option \"DontZap\" \"true\"\n"
                         "    Option \"DontVTSwitch\" \"true\"\nEndSection\n"))
        << file(kXorg);
    // The folder must be the last line of the file, complete with its newline.
    EXPECT_TRUE(file(kSessionConf).ends_with("\nfolder=/srv/kiosk\n")) << file(kSessionConf);
    EXPECT_TRUE(contains(outcome.err, "Записан " + m_root + kLightdm + "\n"));
    // No passwd in the root: the package's postinst has not made the user there.
    EXPECT_TRUE(contains(outcome.err, "пользователя urna-kiosk нет в " + m_root + "/etc/passwd"));

    // Run again for another user, it replaces the files and says nothing of the user it knows.
    test::writeFileBytes(m_root + "/etc/passwd",
                         "root:x:0:0::/root:/bin/sh\nschool:x:120:120::/:/bin/false\n");
    // The passwd written above lists school, so this run has a known user, unlike the first one.
    const Outcome again = install({"--kiosk", "/srv/kiosk", "--user", "school"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(contains(file(kLightdm), "\nautologin-user=school\n")) << file(kLightdm);
    EXPECT_FALSE(contains(again.err, "Внимание"));
}

TEST_F(KioskSessionInstall, NamesADisplayManagerThatIsNotLightdm) {
    // The root has no /etc yet, and mkdir does not create parents, so both levels are made by
    // hand.
    ASSERT_EQ(mkdir((m_root + "/etc").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((m_root + "/etc/X11").c_str(), 0755), 0);
    test::writeFileBytes(m_root + "/etc/X11/default-display-manager", "/usr/sbin/gdm3\n");

    const Outcome outcome = install({"--kiosk", "/srv/kiosk"});

    // Another display manager is only reported: the install still succeeds. The file holds a full
    // path, "/usr/sbin/gdm3" with a newline, while the message shows just "gdm3".
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(contains(outcome.err, "экран входа этого компьютера — gdm3, не LightDM"))
        << outcome.err;
}

// Whatever goes into a configuration line must not be able to end it and start another.
TEST_F(KioskSessionInstall, RefusesWhatCannotBeWrittenAndWritesNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    // Exit status 2 marks arguments that are wrong in themselves, and 1 a well-formed folder that
    // is not there. Written out as given, "/srv/kiosk\nautologin-user=root" would put a second
    // setting on a line of its own.
    const std::vector<Case> cases = {
        {"no folder", {}, 2, "укажите папку киоска"},
        {"relative folder", {"--kiosk", "srv/kiosk"}, 2, "полный путь"},
        {"folder with a new line",
         {"--kiosk", "/srv/kiosk\nautologin-user=root"},
         2,
         "полный путь"},
        {"missing folder", {"--kiosk", "/srv/none"}, 1, "нет такой папки: " + m_root + "/srv/none"},
        {"user with a new line",
         {"--kiosk", "/srv/kiosk", "--user", "a\nautologin-user=root"},
         2,
         "неподходящее имя пользователя"},
        {"user that is an option",
         {"--kiosk", "/srv/kiosk", "--user", "-x"},
         2,
         "неподходящее имя пользователя"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = install(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << ": " << outcome.err;
        EXPECT_TRUE(contains(outcome.err, c.message)) << c.name << ": " << outcome.err;
        // SetUp makes only /srv, and all three configuration files live under /etc, so a missing
        // /etc shows that none was begun. The cases share one root, so a case that wrote something
        // would make the later ones fail here too.
        EXPECT_FALSE(fileExists(m_root + "/etc")) << c.name;
    }
    // Called without the install helper, because the helper would add the very word that is left
    // out here.
    const Outcome noInstall = runOperator({"kiosk", "session", "--root", m_root}, "");
    EXPECT_EQ(noInstall.exitCode, 2);
    EXPECT_TRUE(contains(noInstall.err, "ожидается kiosk session install")) << noInstall.err;
}

class KioskStopAndStart : public ::testing::Test {
protected:
    // Stopping checks the operator's password, so the folder needs a sign-in before any test runs.
    void SetUp() override { test::setSignIn(m_kiosk); }
    Outcome run(std::vector<std::string> arguments, const std::string& input = "") {
        // The folder goes last, so the command and its subcommand stay the first words.
        arguments.insert(arguments.end(), {"--kiosk", m_kiosk.folder()});
        return runOperator(arguments, input);
    }
    // The request is a plain file in the kiosk folder: its presence asks for the stop, and start
    // withdraws it by removing it.
    std::string request() const { return m_kiosk.path("kiosk.stop"); }

    KioskDir m_kiosk;
};

TEST_F(KioskStopAndStart, OnlyTheOperatorLeavesTheStopRequestAndStartWithdrawsIt) {
    // The wrong password is tried first, while no request exists, so the missing file below shows
    // that the refusal left none.
    const Outcome wrong =
        run({"kiosk", "stop", "--password-stdin"}, std::string(test::kLogin) + "\nwrong\n");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(contains(wrong.err, "неверны")) << wrong.err;
    EXPECT_FALSE(fileExists(request()));

    const Outcome stop = run({"kiosk", "stop", "--password-stdin"}, test::kSignInLines);
    ASSERT_EQ(stop.exitCode, 0) << stop.err;
    // No kiosk runs on this folder, yet stop succeeds and still leaves its request behind.
    EXPECT_TRUE(contains(stop.err, "не работал. Запрос остановки оставлен")) << stop.err;
    EXPECT_TRUE(
        contains(readFileBytes(request()), "Киоск остановлен командой urna-operator kiosk stop"));
    EXPECT_TRUE(contains(stop.journal, "urna-operator: kiosk stop started\n")) << stop.journal;

    // Start is given neither a password option nor any input: withdrawing a request needs no
    // sign-in.
    const Outcome start = run({"kiosk", "start"});
    ASSERT_EQ(start.exitCode, 0) << start.err;
    EXPECT_TRUE(contains(start.err, "Запрос остановки снят")) << start.err;
    EXPECT_FALSE(fileExists(request()));

    // With no request left, a second start changes nothing and still exits with 0, so repeating it
    // is harmless.
    const Outcome again = run({"kiosk", "start"});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(contains(again.err, "не остановлен: ничего не изменено")) << again.err;
}

TEST_F(KioskStopAndStart, AnUnknownSubverbIsAUsageError) {
    // The helper adds a valid kiosk folder, which leaves the unknown subcommand as the one thing
    // to complain about.
    const Outcome outcome = run({"kiosk", "halt"});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(contains(outcome.err,
                         "нет такой подкоманды: halt (подкоманды: create, run, "
                         "session, stop, start)"))
        << outcome.err;
}

}  // namespace
}  // namespace urna
