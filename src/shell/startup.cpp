#include "shell/startup.h"

#include <QApplication>
#include <QSessionManager>

#include "election/paths.h"
#include "shell/kiosk.h"
#include "shell/termination.h"
#include "ui/look.h"

namespace urna {

int runKiosk(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    registerFontSubstitutes();

    Kiosk kiosk(executablePath());
    TerminationSignals termination(kiosk);
    // The desktop session ending is one more way of closing the main window.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [&kiosk](QSessionManager& manager) {
                         if (!kiosk.end())
                             manager.cancel();
                     });
    kiosk.run();
    return app.exec();
}

}  // namespace urna
