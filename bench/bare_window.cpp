// The yardstick of the start-up benchmark: a bare Qt Widgets program that shows one empty window
// of the kiosk's main window size and ends at its first idle moment. With --with-label the window
// holds one line of text, which shows what loading the fonts alone adds to a start-up.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "first_idle.h"

int main(int argc, char** argv) {
    using namespace urna::bench;
    QApplication app(argc, argv);
    QWidget window;
    window.resize(535, 348);  // the main window's client area
    if (hasFlag(argc, argv, "--with-label"))
        (new QLabel(QString::fromUtf8("Голосование"), &window))->move(8, 8);
    window.show();
    QuitAtFirstIdle quit(window, hasFlag(argc, argv, kReportIdleFlag));
    return app.exec();
}
