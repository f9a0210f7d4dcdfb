#include "shell/kiosk.h"

#include <QCoreApplication>

#include "election/page_files.h"
#include "results/rezultaty.h"
#include "results/rezultaty2.h"
#include "results/rezultaty3.h"
#include "setup/options1.h"
#include "setup/options2.h"
#include "setup/options3.h"
#include "shell/main.h"
#include "voting/zorvi1.h"
#include "voting/zorvi2.h"
#include "voting/zorvi3.h"

namespace urna {
namespace {

Kiosk* g_kiosk = nullptr;

template <class T>
T* createWindow(T*& instance, Form*& slot) {
    instance = new T();
    slot = instance;
    instance->create();
    return instance;
}

}  // namespace

Kiosk::Kiosk(std::string exePath) : m_exePath(std::move(exePath)) {
    removeStaleTemporariesOfKiosk(m_exePath);
    g_kiosk = this;
    createWindow(Index, m_windows[0]);
    createWindow(OptionsForm1, m_windows[1]);
    createWindow(VoteForm1, m_windows[2]);
    createWindow(ResultForm1, m_windows[3]);
    createWindow(OptionsForm2, m_windows[4]);
    createWindow(OptionsForm3, m_windows[5]);
    createWindow(VoteForm2, m_windows[6]);
    createWindow(VoteForm3, m_windows[7]);
    createWindow(ResultForm2, m_windows[8]);
    createWindow(ResultForm3, m_windows[9]);
}

Kiosk::~Kiosk() {
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
        delete *it;
    if (g_kiosk == this)
        g_kiosk = nullptr;
}

SetupPage& Kiosk::setupPage(ElectionPage page) const {
    switch (page) {
        case ElectionPage::Page1:
            return *OptionsForm1;
        case ElectionPage::Page2:
            return *OptionsForm2;
        case ElectionPage::Page3:
            break;
    }
    return *OptionsForm3;
}

BallotPage& Kiosk::ballotPage(ElectionPage page) const {
    switch (page) {
        case ElectionPage::Page1:
            return *VoteForm1;
        case ElectionPage::Page2:
            return *VoteForm2;
        case ElectionPage::Page3:
            break;
    }
    return *VoteForm3;
}

ResultsPage& Kiosk::resultsPage(ElectionPage page) const {
    switch (page) {
        case ElectionPage::Page1:
            return *ResultForm1;
        case ElectionPage::Page2:
            return *ResultForm2;
        case ElectionPage::Page3:
            break;
    }
    return *ResultForm3;
}

void Kiosk::run() {
    Index->Show();
}

bool Kiosk::end() {
    for (Form* window : m_windows) {
        if (window == Index || !window->isVisible())
            continue;
        if (!window->Close())
            return false;
    }
    m_ended = true;
    QCoreApplication::exit(0);
    return true;
}

Kiosk& kiosk() {
    return *g_kiosk;
}

}  // namespace urna
