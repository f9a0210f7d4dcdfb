// The ten windows of the program, created once at start-up in their fixed order and reachable by
// their instance names from every handler.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "election/catalogue.h"
#include "election/election_store.h"

namespace urna {

class Form;
class TIndex;
class TOptionsForm1;
class TOptionsForm2;
class TOptionsForm3;
class TVoteForm1;
class TVoteForm2;
class TVoteForm3;
class TResultForm1;
class TResultForm2;
class TResultForm3;
class SetupPage;
class BallotPage;
class ResultsPage;

class Kiosk {
public:
    // Creates the windows hidden, running their creation handlers in creation order, on the
    // election that store keeps.
    Kiosk(std::string exePath, std::unique_ptr<ElectionStore> store);
    ~Kiosk();
    Kiosk(const Kiosk&) = delete;
    Kiosk& operator=(const Kiosk&) = delete;

    const std::string& exePath() const { return m_exePath; }
    // Where the pages read and store the election.
    ElectionStore& store() const { return *m_store; }

    TIndex* Index = nullptr;
    TOptionsForm1* OptionsForm1 = nullptr;
    TVoteForm1* VoteForm1 = nullptr;
    TResultForm1* ResultForm1 = nullptr;
    TOptionsForm2* OptionsForm2 = nullptr;
    TOptionsForm3* OptionsForm3 = nullptr;
    TVoteForm2* VoteForm2 = nullptr;
    TVoteForm3* VoteForm3 = nullptr;
    TResultForm2* ResultForm2 = nullptr;
    TResultForm3* ResultForm3 = nullptr;

    // The windows in creation order.
    const std::array<Form*, 10>& windows() const { return m_windows; }
    SetupPage& setupPage(ElectionPage page) const;
    BallotPage& ballotPage(ElectionPage page) const;
    ResultsPage& resultsPage(ElectionPage page) const;

    // Shows the main window; start-up calls it once the windows exist.
    void run();
    // Ends the program as closing the main window does: every other visible window is closed first,
    // so that it stores what a close stores; if one of those closes fails, the program stays open.
    // Returns whether the program ends.
    bool end();
    bool ended() const { return m_ended; }

private:
    std::string m_exePath;
    std::unique_ptr<ElectionStore> m_store;
    std::array<Form*, 10> m_windows{};
    bool m_ended = false;
};

// The running kiosk.
Kiosk& kiosk();

}  // namespace urna
