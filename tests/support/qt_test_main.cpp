// The main of the widget tests: an offscreen QApplication for GoogleTest's run.
#include <gtest/gtest.h>

#include <QApplication>

namespace {

QtMessageHandler g_standardHandler = nullptr;

// The offscreen platform cannot raise windows and says so at every show.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains("does not support raise()"))
        return;
    g_standardHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    g_standardHandler = qInstallMessageHandler(quietHandler);
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
