#include "shell/startup.h"

#include <QApplication>
#include <QSessionManager>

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

    const std::string exePath = executablePath();
    setApplicationTitle(utf8(ChangeFileExt(ExtractFileName(exePath), "")));
    Kiosk kiosk(exePath);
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
