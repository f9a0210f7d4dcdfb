// A kiosk started through a link from another folder refuses at once with a box that names the
// folder its data would be in, instead of failing at the first check-in.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "folder_store/kiosk_lock.h"
#include "shell/startup.h"
#include "support/kiosk_dir.h"
#include "support/kiosk_process.h"
#include "ui/message_boxes.h"

extern char** environ;

namespace urna {
namespace {

namespace fs = std::filesystem;

struct SeenBox {
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
};

// The real box the refusal brings up, read and answered with OK as a user would.
bool refusedWithTheRealBox(const std::string& invokedAs, const std::string& exePath,
                           SeenBox& seen) {
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        seen = {box->windowTitle(), box->icon(), box->text()};
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(10);
    return refuseALinkedStart(invokedAs, exePath);
}

// A kiosk folder whose urna is a file of its own, and another folder for the links.
struct LinkedKiosk {
    LinkedKiosk() {
        test::writeFileBytes(kiosk.exePath(), "the program");
        fs::create_symlink(kiosk.exePath(), elsewhere.path("urna"));
        exePath = fs::canonical(kiosk.exePath()).string();
    }
    test::KioskDir kiosk;
    test::KioskDir elsewhere{false};
    std::string exePath;
};

TEST(LinkedStart, ALinkFromAnotherFolderIsTurnedAwayWithTheFolderNamed) {
    const LinkedKiosk linked;
    SeenBox seen;
    EXPECT_TRUE(refusedWithTheRealBox(linked.elsewhere.path("urna"), linked.exePath, seen));
    EXPECT_EQ(seen.caption, "urna");
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    const std::string folder = fs::path(linked.exePath).parent_path().string() + "/";
    EXPECT_EQ(seen.text.toStdString(),
              "Программа запущена по ссылке, а её данные лежат рядом с ней самой, в папке " +
                  folder + ". Запустите программу из этой папки. Киоск не запущен.");
}

TEST(LinkedStart, OnlyALinkFromAnotherFolderIsTurnedAway) {
    const LinkedKiosk linked;
    fs::create_symlink(linked.kiosk.exePath(), linked.kiosk.path("urna-link"));
    fs::create_symlink(linked.kiosk.folder(), linked.elsewhere.path("folder-link"));
    const std::string onPath = linked.elsewhere.folder() + ":" + std::getenv("PATH");
    setenv("PATH", onPath.c_str(), 1);
    chmod(linked.kiosk.exePath().c_str(), 0755);
    const struct {
        std::string invokedAs;
        bool refused;
    } cases[] = {
        {linked.kiosk.exePath(), false},
        {linked.kiosk.path("urna-link"), false},             // a link beside it
        {linked.elsewhere.path("folder-link/urna"), false},  // the folder reached by a link
        {"urna", true},                                      // the link found on PATH
        {"urna-not-on-path", false},                         // a name given by the starter
        {linked.elsewhere.path("urna-missing"), false},
        {"", false},
    };
    for (const auto& each : cases) {
        SeenBox seen;
        EXPECT_EQ(refusedWithTheRealBox(each.invokedAs, linked.exePath, seen), each.refused)
            << each.invokedAs;
        EXPECT_EQ(seen.text.isEmpty(), !each.refused) << each.invokedAs;
    }
    setenv("PATH", onPath.substr(onPath.find(':') + 1).c_str(), 1);
}

// The real program started through a real link: it says so before it takes its folder.
TEST(LinkedStart, TheProgramStartedThroughALinkNeverTakesItsFolder) {
    test::KioskDir kiosk;
    test::KioskDir elsewhere(false);
    fs::copy_file(test::builtKioskExecutable(), kiosk.exePath());
    const std::string link = elsewhere.path("urna");
    fs::create_symlink(kiosk.exePath(), link);
    const std::string stderrPath = elsewhere.path("stderr.txt");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char* argv[] = {const_cast<char*>(link.c_str()), nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, link.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    const std::string expected = "urna: started through a link, so the kiosk's data would be in " +
                                 fs::canonical(kiosk.folder()).string() +
                                 "/: start it from there\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (test::readFileBytes(stderrPath).find(expected) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(test::readFileBytes(stderrPath).find(expected), std::string::npos)
        << test::readFileBytes(stderrPath);
    // Its box waits for OK; meanwhile the folder is free and untouched.
    EXPECT_TRUE(KioskLock(kiosk.exePath()).held());
    EXPECT_EQ(test::listFolder(kiosk.folder()), "urna voters");
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace urna
