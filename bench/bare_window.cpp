// The yardsticks of the start-up benchmark: a bare Qt Widgets program that shows one empty window
// of the kiosk's main window size and ends at its first idle moment. With --with-label the window
// holds one line of text, which shows what loading the fonts alone adds to a start-up. With
// --ten-windows it creates ten empty windows first, hidden, as the kiosk creates its ten, and shows
// the first: what the windows cost without their controls.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <memory>
#include <vector>

#include "first_idle.h"

int main(int argc, char** argv) {
    using namespace urna::bench;
    QApplication app(argc, argv);
    const int windowCount = hasFlag(argc, argv, "--ten-windows") ? 10 : 1;
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int i = 0; i < windowCount; ++i) {
        windows.push_back(std::make_unique<QWidget>());
        windows.back()->resize(535, 348);  // the main window's client area
    }
    QWidget& window = *windows.front();
    if (hasFlag(argc, argv, "--with-label"))
        (new QLabel(QString::fromUtf8("Голосование"), &window))->move(8, 8);
    window.show();
    QuitAtFirstIdle quit(window, hasFlag(argc, argv, kReportIdleFlag));
    return app.exec();
}
