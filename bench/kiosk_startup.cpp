// The kiosk's start-up as the program does it, for a kiosk folder given on the command line, ending
// at the first idle moment after the main window has been shown (where the program starts reading
// the voters folder on a worker thread, which the end stops).
//   kiosk_startup <folder> [--report-idle]
#include <QApplication>
#include <QSessionManager>
#include <cstdio>
#include <string>

#include "election/kiosk_lock.h"
#include "election/page_files.h"
#include "first_idle.h"
#include "shell/kiosk.h"
#include "shell/startup.h"
#include "ui/form.h"
#include "ui/look.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <kiosk folder> [%s]\n", argv[0],
                     urna::bench::kReportIdleFlag);
        return 2;
    }
    const std::string exePath = std::string(argv[1]) + "/urna";
    const bool report = urna::bench::hasFlag(argc, argv, urna::bench::kReportIdleFlag);

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    urna::registerFontSubstitutes();

    const urna::KioskLock lock(exePath);
    urna::removeStaleTemporariesOfKiosk(exePath);
    urna::Kiosk kiosk(exePath);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [&kiosk](QSessionManager& manager) {
                         if (!kiosk.end())
                             manager.cancel();
                     });
    kiosk.run();
    urna::prepareAfterFirstIdle(*kiosk.windows()[0], exePath);
    urna::bench::QuitAtFirstIdle quit(*kiosk.windows()[0], report);  // the main window
    return app.exec();
}
