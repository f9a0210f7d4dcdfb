// The ten windows of the program, created once at start-up in their fixed order over the election
// store they are given, and kept in the registry the pages reach each other by. It is the one part
// of the shell that knows the pages' window classes: the rest asks it.
#pragma once

#include <array>
#include <memory>

#include "election/election_store.h"
#include "ui/window_registry.h"

namespace urna {

class Form;

class Kiosk : public WindowRegistry {
public:
    // Creates the windows hidden over store, running their creation handlers in creation order.
    // Start-up chooses the store (openElectionStore).
    explicit Kiosk(std::unique_ptr<ElectionStore> store);
    ~Kiosk();

    // The windows in creation order.
    const std::array<Form*, 10>& windows() const { return m_windows; }

    // Shows the main window; start-up calls it once the windows exist.
    void run();
    // Ends the program as closing the main window does: every other visible window is closed first,
    // so that it stores what a close stores; if one of those closes fails, the program stays open.
    // Returns whether the program ends.
    bool end();
    bool ended() const { return m_ended; }

    // The page's windows of each kind as plain windows, for the main window that shows and closes
    // them.
    Form& setupWindow(ElectionPage page) const;
    Form& ballotWindow(ElectionPage page) const;
    Form& resultsWindow(ElectionPage page) const;
    // Shows the results page once the polls are closed, reading their state and the page
    // together; false, showing nothing, while they are open.
    bool showResultsOnceClosed(ElectionPage page) const;

    // Whether a voter has checked in and not yet ended their turn.
    bool voterCheckedIn() const;
    // Ends the voter's turn as "Закончить голосование" does.
    void nextVoterReset();
    // Paints the three ballot pages ahead where nobody sees them.
    void paintBallotsAhead();

private:
    // Creates the window over this registry, puts it under its instance name (and its page's
    // place among the windows of its kind), then runs its creation handler.
    template <class Window, class Name, class... Kind>
    void createWindow(Name*& instance, Kind*&... ofPage);

    std::array<Form*, 10> m_windows{};
    size_t m_created = 0;
    bool m_ended = false;
};

}  // namespace urna
