/*
 * Builds the ten windows over one registry, finds them again by page and takes them down at the
 * end. Each goes through createWindow, which enters it in the registry and in m_windows, the
 * creation-order list that closing and destruction walk. The per-page methods look their window up
 * and pass the call on.
 */
#include "shell/kiosk.h"

#include <QCoreApplication>

#include "results/rezultaty.h"
#include "results/rezultaty2.h"
#include "results/rezultaty3.h"
#include "setup/options1.h"
#include "setup/options2.h"
#include "setup/options3.h"
#include "shell/main.h"
#include "ui/screen_colormap.h"
#include "voting/zorvi1.h"
#include "voting/zorvi2.h"
#include "voting/zorvi3.h"

namespace urna {

template <class Window, class Name, class... Kind>
void Kiosk::createWindow(Name*& instance, Kind*&... ofPage) {
    auto* window = new Window(*this);
    // Registered before create() runs, so the creation handler can already reach its own window
    // through the registry; windows later in the order do not exist yet.
    instance = window;
    ((ofPage = window), ...);
    m_windows[m_created++] = window;
    window->create();
}

Kiosk::Kiosk(std::unique_ptr<ElectionStore> store) : WindowRegistry(std::move(store)) {
    useTheScreensColormap();  // also for a kiosk made without start-up, as tests make them
    createWindow<TIndex>(Index);
    createWindow<TOptionsForm1>(OptionsForm1, m_setupPages[0]);
    createWindow<TVoteForm1>(VoteForm1, m_ballotPages[0]);
    createWindow<TResultForm1>(ResultForm1, m_resultsPages[0]);
    createWindow<TOptionsForm2>(OptionsForm2, m_setupPages[1]);
    createWindow<TOptionsForm3>(OptionsForm3, m_setupPages[2]);
    createWindow<TVoteForm2>(VoteForm2, m_ballotPages[1]);
    createWindow<TVoteForm3>(VoteForm3, m_ballotPages[2]);
    createWindow<TResultForm2>(ResultForm2, m_resultsPages[1]);
    createWindow<TResultForm3>(ResultForm3, m_resultsPages[2]);
}

Kiosk::~Kiosk() {
    // Newest first; the registry base is destroyed only after this body, so it outlives the
    // windows.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
        delete *it;
}

void Kiosk::run() {
    Index->Show();
}

bool Kiosk::end() {
    for (Form* window : m_windows) {
        if (window == Index || !window->isVisible())
            continue;
        // A refused close stops here: windows already closed stay closed, later ones are not
        // asked, and m_ended stays false.
        if (!window->Close())
            return false;
    }
    m_ended = true;
    // Only makes the event loop return; the windows live until the kiosk is destroyed.
    QCoreApplication::exit(0);
    return true;
}

Form& Kiosk::setupWindow(ElectionPage page) const {
    return setupPage(page);
}

Form& Kiosk::ballotWindow(ElectionPage page) const {
    return ballotPage(page);
}

Form& Kiosk::resultsWindow(ElectionPage page) const {
    return resultsPage(page);
}

bool Kiosk::showResultsOnceClosed(ElectionPage page) const {
    return resultsPage(page).showOnceClosed();
}

bool Kiosk::voterCheckedIn() const {
    return VoteForm1->voterCheckedIn();
}

void Kiosk::nextVoterReset() {
    VoteForm3->nextVoterReset();
}

void Kiosk::paintBallotsAhead() {
    for (const ElectionPage page : kPages)
        ballotPage(page).paintAhead();
}

}  // namespace urna
