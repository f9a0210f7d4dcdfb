/*
 * Runs a piece of work under a QGuiApplication, creating one on the offscreen platform when the
 * process has none.
 */
#include "offscreen_gui.h"

#include <QGuiApplication>
#include <cstdio>

namespace urna::tool {
namespace {

// Global because Qt's message handler is a plain function and carries no context of its own.
const char* g_verb = "";

// Qt's own notes (a missing runtime folder, say) are no business of the committee's.
void quietQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "urna-operator %s: %s\n", g_verb, message.toLocal8Bit().constData());
}

}  // namespace

void withOffscreenGui(const char* verb, const std::function<void()>& work) {
    // Qt allows one application object in a process, so an existing one is reused.
    if (QGuiApplication::instance() != nullptr) {
        work();
        return;
    }
    g_verb = verb;
    qInstallMessageHandler(quietQtMessage);
    // QGuiApplication keeps referring to argc and argv, so these locals must outlive it.
    int argc = 3;
    char program[] = "urna-operator";
    char platformOption[] = "-platform";
    char platform[] = "offscreen";
    char* argv[] = {program, platformOption, platform, nullptr};
    QGuiApplication application(argc, argv);
    work();
}

}  // namespace urna::tool
