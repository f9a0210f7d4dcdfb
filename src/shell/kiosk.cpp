#include "shell/kiosk.h"

#include <QCoreApplication>

#include "election/election_store.h"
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

// The window of one kind that belongs to the page.
template <class Kind>
Kind& onPage(ElectionPage page, Kind* page1, Kind* page2, Kind* page3) {
    Kind* const windows[] = {page1, page2, page3};
    return *windows[pageNumber(page) - 1];
}

}  // namespace

Kiosk::Kiosk(std::string exePath, std::unique_ptr<ElectionStore> store)
    : m_exePath(std::move(exePath)), m_store(std::move(store)) {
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
    return onPage<SetupPage>(page, OptionsForm1, OptionsForm2, OptionsForm3);
}

BallotPage& Kiosk::ballotPage(ElectionPage page) const {
    return onPage<BallotPage>(page, VoteForm1, VoteForm2, VoteForm3);
}

ResultsPage& Kiosk::resultsPage(ElectionPage page) const {
    return onPage<ResultsPage>(page, ResultForm1, ResultForm2, ResultForm3);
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
