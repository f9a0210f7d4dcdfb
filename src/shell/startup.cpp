#include "shell/startup.h"

#include <unistd.h>
#include <QApplication>
#include <QSessionManager>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/journal.h"
#include "folder_store/election_archive.h"
#include "folder_store/kiosk_lock.h"
#include "folder_store/operator_settings.h"
#include "folder_store/page_files.h"
#include "folder_store/paths.h"
#include "shell/kiosk.h"
#include "shell/linked_start.h"
#include "shell/termination.h"
#include "stores/open_election_store.h"
#include "ui/first_idle.h"
#include "ui/form.h"
#include "ui/handler_guard.h"
#include "ui/idle_watch.h"
#include "ui/look.h"
#include "ui/message_boxes.h"
#include "ui/screen_colormap.h"
#include "ui/text.h"

namespace urna {
namespace {

// urna-operator takes the lock for a moment to see whether a kiosk runs; a kiosk started in that
// moment waits it out instead of taking the command for a second kiosk.
constexpr std::chrono::milliseconds kLockPatience{500};

}  // namespace

std::string notLockedText(const std::string& folder, const std::string& reason) {
    return "Не удалось занять папку киоска: " + folder + " (" + reason + "). Киоск не запущен.";
}

int runKiosk(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    registerFontSubstitutes();
    useTheScreensColormap();
    const std::string exePath = executablePath();
    if (refuseALinkedStart(argc > 0 ? argv[0] : "", exePath))
        return 1;
    return runKioskFrom(exePath);
}

bool refuseALinkedStart(const std::string& invokedAs, const std::string& exePath) {
    const std::optional<std::string> folder = folderOfALinkedStart(invokedAs, exePath);
    if (!folder)
        return false;
    setApplicationTitle(utf8(ChangeFileExt(ExtractFileName(exePath), "")));
    showPlainBox(utf8(linkedStartText(*folder)),
                 "started through a link, so the kiosk's data would be in " + *folder +
                     ": start it from there");
    return true;
}

int runKioskFrom(const std::string& exePath) {
    setApplicationTitle(utf8(ChangeFileExt(ExtractFileName(exePath), "")));
    // Two kiosks on one folder would each count from their own memory and overwrite each other.
    const KioskLock lock(exePath, kLockPatience);
    if (lock.heldElsewhere()) {
        showPlainBox(utf8(kAlreadyRunningText), "a kiosk is already running from " + lock.folder());
        return 1;
    }
    // Without the lock nothing would keep a second kiosk off the folder (say, one that cannot list
    // it): the kiosk does not start.
    if (!lock.held()) {
        const char* reason = std::strerror(lock.error());
        showPlainBox(utf8(notLockedText(lock.folder(), reason)),
                     "cannot lock the kiosk folder " + lock.folder() + ": " + reason);
        return 1;
    }
    if (access(operatorSettingsPath(exePath).c_str(), F_OK) != 0) {
        journal::write("no operator sign-in is set, so the settings stay closed: run " +
                       lock.folder() + "urna-operator to set it");
    }
    // Half of the last election moved to the archive: voters whose markers are still in place would
    // be turned away, those whose markers moved could vote again.
    if (const std::optional<std::string> archive = unfinishedArchiveMove(exePath)) {
        showPlainBox(utf8(kUnfinishedMoveText), "the move of the last election to " + *archive +
                                                    " was cut short: run " + lock.folder() +
                                                    "urna-operator new-election again");
        return 1;
    }
    // Under the lock no other commit is under way, so every temporary found is a crash's leftover.
    removeStaleTemporariesOfKiosk(exePath);

    std::unique_ptr<ElectionStore> store;
    if (!runGuarded([&] { store = openElectionStore(exePath); }))
        return 1;
    Kiosk kiosk(std::move(store));
    TerminationSignals termination(kiosk);
    // The desktop session ending is one more way of closing the main window.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                     [&kiosk](QSessionManager& manager) {
                         if (!kiosk.end())
                             manager.cancel();
                     });
    kiosk.run();
    journal::kioskStarted(lock.folder(), kiosk.store().sharedByKiosks());
    prepareAfterFirstIdle(kiosk);
    SteadyIdleClock clock;
    const std::unique_ptr<IdleWatch> idleBallot = watchForABallotLeftOpen(kiosk, clock);
    const int status = QApplication::exec();
    journal::kioskStopped();
    return status;
}

// Not while a box waits for its OK: the handler that showed it goes on after it.
std::unique_ptr<IdleWatch> watchForABallotLeftOpen(Kiosk& kiosk, IdleClock& clock) {
    return std::make_unique<IdleWatch>(clock, kBallotIdleLimit, [&kiosk] {
        if (kiosk.voterCheckedIn() && QApplication::activeModalWidget() == nullptr)
            runGuarded([&kiosk] {
                kiosk.nextVoterReset();
                journal::idleReset(static_cast<int>(kBallotIdleLimit.count()));
            });
    });
}

void prepareForTheFirstVoter(Kiosk& kiosk) {
    kiosk.store().prepareForCheckIns();  // on a worker thread, while the pages paint
    kiosk.paintBallotsAhead();
}

void prepareAfterFirstIdle(Kiosk& kiosk, std::function<void()> then) {
    new FirstIdle(*kiosk.windows()[0], [&kiosk, then = std::move(then)] {
        prepareForTheFirstVoter(kiosk);
        if (then)
            then();
    });
}

}  // namespace urna
