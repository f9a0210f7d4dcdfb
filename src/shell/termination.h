// SIGTERM, SIGINT and SIGHUP end the program the way closing the main window does, so that the
// open pages store what they hold first. The handlers are in place while an instance lives.
#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

namespace urna {

class Kiosk;

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(Kiosk& kiosk);
    ~TerminationSignals() override;

private:
    void onSignal();

    Kiosk& m_kiosk;
    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previous[3] = {};
};

}  // namespace urna
