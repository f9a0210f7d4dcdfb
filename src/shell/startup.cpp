#include "shell/startup.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>

#include "election/paths.h"
#include "shell/kiosk.h"
#include "ui/look.h"

namespace urna {
namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(g_signalPipe[1], &byte, 1);
}

// SIGTERM, SIGINT and SIGHUP end the program the way closing the main window does, so that the
// open pages store what they hold.
void endOnTerminationSignals(Kiosk& kiosk, QObject& context) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &context);
    QObject::connect(notifier, &QSocketNotifier::activated, &context, [&kiosk] {
        char byte;
        [[maybe_unused]] const ssize_t ignored = read(g_signalPipe[0], &byte, 1);
        kiosk.end();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

}  // namespace

int runKiosk(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    registerFontSubstitutes();

    Kiosk kiosk(executablePath());
    endOnTerminationSignals(kiosk, app);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [&kiosk](QSessionManager& manager) {
                         if (!kiosk.end())
                             manager.cancel();
                     });
    kiosk.run();
    return app.exec();
}

}  // namespace urna
