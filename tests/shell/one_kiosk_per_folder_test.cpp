// One kiosk per folder: a second urna started on a folder that a running one holds is turned away
// before it reads a file or creates a window, and never removes the running one's temporaries.
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "folder_store/kiosk_lock.h"
#include "shell/startup.h"
#include "support/kiosk_process.h"
#include "support/ui_driver.h"
#include "ui/form.h"

namespace urna {
namespace {

bool anyFormExists() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<Form*>(widget) != nullptr)
            return true;
    }
    return false;
}

// A kiosk started on the folder, which must turn itself away: its status, its one box and what it
// printed on standard error.
struct TurnedAway {
    int status = 0;
    std::vector<BoxRecord> boxes;
    std::string stderrText;
};

TurnedAway startTurnedAway(const test::KioskDir& dir) {
    test::BoxRecorder boxes;
    // A kiosk that wrongly starts ends at its first event instead of running on.
    QTimer endAtOnce;
    endAtOnce.setSingleShot(true);
    QObject::connect(&endAtOnce, &QTimer::timeout, &endAtOnce, [] { QCoreApplication::exit(0); });
    endAtOnce.start(0);
    testing::internal::CaptureStderr();
    TurnedAway seen;
    seen.status = runKioskFrom(dir.exePath());
    seen.stderrText = testing::internal::GetCapturedStderr();
    seen.boxes = boxes.boxes();
    EXPECT_EQ(seen.status, 1);
    EXPECT_EQ(seen.boxes.size(), 1u);
    EXPECT_FALSE(anyFormExists());
    return seen;
}

TEST(OneKioskPerFolder, ASecondKioskIsTurnedAwayWhileTheFirstRuns) {
    test::KioskDir dir;
    const std::string crashLeftover = dir.path(".urnacount1.ini.tmp-Ab3xYz");
    test::writeFileBytes(crashLeftover, "half");
    const std::string firstLog = dir.path("first-kiosk.log");
    test::KioskProcess first(dir, firstLog);
    ASSERT_TRUE(first.waitUntilLocked());
    // The first kiosk cleans right after it takes the lock, one file after another, and says it
    // has started once all are done: a temporary made before that could be taken for a leftover.
    for (int i = 0;
         i < 1000 && test::readFileBytes(firstLog).find("urna: kiosk started") == std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(test::readFileBytes(firstLog).find("urna: kiosk started"), std::string::npos)
        << test::readFileBytes(firstLog);
    EXPECT_FALSE(test::fileExists(crashLeftover)) << "the first kiosk cleans at its start";

    const std::string liveTemporary = dir.path(".urnacount2.ini.tmp-Cd4eFg");
    test::writeFileBytes(liveTemporary, "a commit under way");
    const TurnedAway seen = startTurnedAway(dir);
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.boxes[0].kind, BoxKind::Plain);
    EXPECT_EQ(seen.boxes[0].caption, "urna");
    EXPECT_EQ(seen.boxes[0].text, "Программа уже запущена из этой папки.");
    EXPECT_EQ(seen.stderrText, "urna: a kiosk is already running from " + dir.folder() + "\n");
    EXPECT_EQ(test::readFileBytes(liveTemporary), "a commit under way");

    // A crash leaves no lock behind.
    const int end = first.stop(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(end));
    const KioskLock next(dir.exePath());
    EXPECT_TRUE(next.held());
}

TEST(OneKioskPerFolder, TheLockIsTheFolderOnlyWhileItIsHeld) {
    test::KioskDir dir;
    test::KioskDir other;
    {
        const KioskLock first(dir.exePath());
        ASSERT_TRUE(first.held());
        EXPECT_EQ(first.folder(), dir.folder());
        const KioskLock second(dir.exePath());
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(second.heldElsewhere());
        EXPECT_TRUE(KioskLock(other.exePath()).held()) << "another folder is another kiosk";
    }
    EXPECT_TRUE(KioskLock(dir.exePath()).held());
    EXPECT_EQ(test::listFolder(dir.folder()), "voters") << "the lock leaves no file behind";
}

// Root may list every folder: while one lives, this process acts with the rights of the user
// nobody (its effective user and group only, so that it can take root's back).
class AsUnprivilegedUser {
public:
    AsUnprivilegedUser() {
        if (geteuid() != 0) {
            m_ready = true;
            return;
        }
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr || setegid(nobody->pw_gid) != 0)
            return;
        if (seteuid(nobody->pw_uid) != 0) {
            setegid(0);
            return;
        }
        m_ready = m_switched = true;
    }
    ~AsUnprivilegedUser() {
        if (m_switched) {
            EXPECT_EQ(seteuid(0), 0);
            EXPECT_EQ(setegid(0), 0);
        }
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;
    bool ready() const { return m_ready; }

private:
    bool m_ready = false;
    bool m_switched = false;
};

// A folder that the kiosk's user cannot list cannot be locked, and then nothing would keep a second
// kiosk off it: the kiosk says why and does not start.
TEST(OneKioskPerFolder, AFolderThatCannotBeLockedKeepsTheKioskClosed) {
    test::KioskDir dir;
    ASSERT_EQ(chmod(dir.folder().c_str(), 0311), 0);
    TurnedAway seen;
    {
        const AsUnprivilegedUser user;
        if (!user.ready()) {
            chmod(dir.folder().c_str(), 0755);
            GTEST_SKIP() << "running as root, and the user nobody cannot be taken on";
        }
        seen = startTurnedAway(dir);
    }
    ASSERT_EQ(chmod(dir.folder().c_str(), 0755), 0);
    const std::string reason = std::strerror(EACCES);
    EXPECT_EQ(seen.stderrText,
              "urna: cannot lock the kiosk folder " + dir.folder() + ": " + reason + "\n");
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.boxes[0].kind, BoxKind::Plain);
    EXPECT_EQ(seen.boxes[0].text,
              QString::fromStdString("Не удалось занять папку киоска: " + dir.folder() + " (" +
                                     reason + "). Киоск не запущен."));
    EXPECT_EQ(test::listFolder(dir.folder()), "voters");
}

// A kiosk started while the last election is half moved to the archive (a new-election that was
// killed) would refuse some voters and let others vote twice: it says so and opens nothing.
TEST(OneKioskPerFolder, AHalfFinishedMoveToTheArchiveKeepsTheKioskClosed) {
    test::KioskDir dir;
    std::filesystem::create_directories(dir.path("archive/2026-12-22_12-00-00/voters"));
    test::writeFileBytes(dir.path("archive/2026-12-22_12-00-00/move.txt"),
                         "urna new-election\nstate=moving\nkeep-lists=no\nfile=urnacount1.ini\n");
    const TurnedAway seen = startTurnedAway(dir);
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.boxes[0].kind, BoxKind::Plain);
    EXPECT_EQ(seen.boxes[0].text, kUnfinishedMoveText);
    EXPECT_NE(seen.stderrText.find("was cut short"), std::string::npos) << seen.stderrText;
}

// A command that takes the lock for a moment (urna-operator status) does not turn a kiosk away.
TEST(OneKioskPerFolder, AKioskWaitsOutALockHeldForAMoment) {
    test::KioskDir dir;
    std::optional<KioskLock> moment(std::in_place, dir.exePath());
    std::thread release([&moment] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        moment.reset();
    });
    const KioskLock patient(dir.exePath(), std::chrono::milliseconds(2000));
    release.join();
    EXPECT_TRUE(patient.held());
}

struct CommandRun {
    int status = 0;
    std::string output;
};

// Runs the kiosk command on the folder (as prefix says: a user to run it as) and what it printed.
CommandRun runKioskCommand(const std::string& folder, const std::string& prefix = "") {
    const std::string command = "QT_QPA_PLATFORM=offscreen " + prefix +
                                URNA_SOURCE_DIR "/scripts/kiosk " + folder + " 2>&1";
    CommandRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, "popen failed"};
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        run.output += buffer;
    run.status = WEXITSTATUS(pclose(pipe));
    return run;
}

// The kiosk command neither rebuilds over a running kiosk nor starts a second one beside it.
TEST(OneKioskPerFolder, TheKioskCommandStopsWhileAKioskRuns) {
    test::KioskDir dir;
    const KioskLock running(dir.exePath());
    ASSERT_TRUE(running.held());
    const CommandRun run = runKioskCommand(dir.folder());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("a kiosk is already running from " +
                              dir.folder().substr(0, dir.folder().size() - 1)),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Building"), std::string::npos) << run.output;
    EXPECT_EQ(test::listFolder(dir.folder()), "voters");
}

// A folder the user may not open is no running kiosk: the command says what is wrong with it.
TEST(OneKioskPerFolder, TheKioskCommandNamesAFolderItCannotLock) {
    test::KioskDir dir;
    ASSERT_EQ(chmod(dir.folder().c_str(), 0311), 0);
    // Root opens any folder: the command runs as nobody then.
    const std::string prefix =
        geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
    const CommandRun run = runKioskCommand(dir.folder(), prefix);
    ASSERT_EQ(chmod(dir.folder().c_str(), 0755), 0);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("cannot lock the kiosk folder"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("already running"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Building"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace urna
