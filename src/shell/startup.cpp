#include "shell/startup.h"

#include <unistd.h>
#include <QApplication>
#include <QSessionManager>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "election/kiosk_lock.h"
#include "election/page_files.h"
#include "election/paths.h"
#include "shell/kiosk.h"
#include "shell/termination.h"
#include "ui/look.h"
#include "ui/message_boxes.h"
#include "ui/text.h"

namespace urna {

int runKiosk(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    registerFontSubstitutes();
    return runKioskFrom(executablePath());
}

int runKioskFrom(const std::string& exePath) {
    setApplicationTitle(utf8(ChangeFileExt(ExtractFileName(exePath), "")));
    // Two kiosks on one folder would each count from their own memory and overwrite each other.
    const KioskLock lock(exePath);
    if (lock.heldElsewhere()) {
        std::fprintf(stderr, "urna: a kiosk is already running from %s\n", lock.folder().c_str());
        showPlainBox(utf8(kAlreadyRunningText));
        return 1;
    }
    if (!lock.held()) {
        std::fprintf(stderr, "urna: warning: cannot lock the kiosk folder %s: %s\n",
                     lock.folder().c_str(), std::strerror(lock.error()));
    }
    if (access(operatorSettingsPath(exePath).c_str(), F_OK) != 0) {
        std::fprintf(stderr,
                     "urna: no operator sign-in is set, so the settings stay closed: run "
                     "%surna-operator to set it\n",
                     lock.folder().c_str());
    }
    // Under the lock no other commit is under way, so every temporary found is a crash's leftover.
    removeStaleTemporariesOfKiosk(exePath);

    Kiosk kiosk(exePath);
    TerminationSignals termination(kiosk);
    // The desktop session ending is one more way of closing the main window.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                     [&kiosk](QSessionManager& manager) {
                         if (!kiosk.end())
                             manager.cancel();
                     });
    kiosk.run();
    return QApplication::exec();
}

}  // namespace urna
