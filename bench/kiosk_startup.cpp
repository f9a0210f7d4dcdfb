// The kiosk's start-up as the program does it, for a kiosk folder given on the command line, ending
// at the first idle moment after the main window has been shown, before the work the program
// leaves to that moment (the voters folder's read, the ballot painted ahead).
//   kiosk_startup <folder> [--report-idle]
//   kiosk_startup <folder> --first-check-in <name>
// With --first-check-in the program does that work and goes on as the first voter of the day
// would: once the voters folder has been read (a voter takes longer than that to reach the name
// field) it clicks the voting picture, puts the name (UTF-8) in the name field, presses OK and
// prints how long the press took until the ballot had been painted, in milliseconds. Status 4 when
// the ballot did not open.
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSessionManager>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "first_idle.h"
#include "folder_store/folder_case_index.h"
#include "folder_store/folder_election.h"
#include "folder_store/kiosk_lock.h"
#include "folder_store/page_files.h"
#include "shell/kiosk.h"
#include "shell/startup.h"
#include "stores/open_election_store.h"
#include "ui/form.h"
#include "ui/look.h"
#include "voting/zorvi1.h"

namespace {

constexpr const char* kFirstCheckInFlag = "--first-check-in";
constexpr int kNoBallot = 4;

const char* valueAfter(int argc, char** argv, const char* flag) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0)
            return argv[i + 1];
    }
    return nullptr;
}

// Lets the event loop run for a while, as it does while a voter moves the mouse or types.
void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A press and a release of the left button in the middle of the widget, delivered as the window
// system's would be (without Qt Test, which would add a library to the start-up measured here).
void click(QWidget* widget) {
    const QPointF at = widget->rect().center();
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// The first voter, from the main window to the ballot; the press of OK is timed.
int firstVoter(urna::Kiosk& kiosk, const QString& name) {
    while (urna::folderIndexBeingBuilt())
        pause(1);
    pause(200);
    click(kiosk.windows()[0]->findChild<QWidget*>("InZorviPic"));
    pause(100);
    urna::TVoteForm1& page = *kiosk.VoteForm1;
    page.nameField()->setText(name);
    pause(100);
    const auto pressed = std::chrono::steady_clock::now();
    click(page.findChild<QWidget*>("VFActivEditBtn"));
    QCoreApplication::processEvents();
    const std::chrono::duration<double, std::milli> took =
        std::chrono::steady_clock::now() - pressed;
    if (!page.postPanel(urna::Side::Left)->isVisible())
        return kNoBallot;
    std::printf("%.6f\n", took.count());
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <kiosk folder> [%s | %s <name>]\n", argv[0],
                     urna::bench::kReportIdleFlag, kFirstCheckInFlag);
        return 2;
    }
    const std::string exePath = std::string(argv[1]) + "/urna";
    const bool report = urna::bench::hasFlag(argc, argv, urna::bench::kReportIdleFlag);
    const char* voter = valueAfter(argc, argv, kFirstCheckInFlag);

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    urna::registerFontSubstitutes();

    const urna::KioskLock lock(exePath);
    urna::removeStaleTemporariesOfKiosk(exePath);
    urna::Kiosk kiosk(urna::openElectionStore(exePath));
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [&kiosk](QSessionManager& manager) {
                         if (!kiosk.end())
                             manager.cancel();
                     });
    kiosk.run();
    if (voter == nullptr) {
        // Start-up ends here: what the program leaves to its first idle moment comes after it.
        urna::bench::QuitAtFirstIdle quit(*kiosk.windows()[0], report);  // the main window
        return app.exec();
    }
    // After the start-up's own work of its first idle moment, outside the signal that announces it.
    const QString name = QString::fromUtf8(voter);
    urna::prepareAfterFirstIdle(kiosk, [&kiosk, &name] {
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [&kiosk, &name] { QCoreApplication::exit(firstVoter(kiosk, name)); });
    });
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}
