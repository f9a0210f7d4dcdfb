// The program's ten windows by their instance names, and the election store they read and store
// through. The pages reach each other and the store only through it; the kiosk's start-up fills it
// as it creates the windows, so the pages never see who built them or which store they got.
#pragma once

#include <array>
#include <memory>

#include "election/catalogue.h"
#include "election/election_store.h"

namespace urna {

class MainWindow;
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

class WindowRegistry {
public:
    explicit WindowRegistry(std::unique_ptr<ElectionStore> store) : m_store(std::move(store)) {}
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    // Where the pages read and store the election.
    ElectionStore& store() const { return *m_store; }

    // Each is null until its window is created: a window's creation handler finds only the
    // windows created before it.
    MainWindow* Index = nullptr;
    TOptionsForm1* OptionsForm1 = nullptr;
    TVoteForm1* VoteForm1 = nullptr;
    TResultForm1* ResultForm1 = nullptr;
    TOptionsForm2* OptionsForm2 = nullptr;
    TOptionsForm3* OptionsForm3 = nullptr;
    TVoteForm2* VoteForm2 = nullptr;
    TVoteForm3* VoteForm3 = nullptr;
    TResultForm2* ResultForm2 = nullptr;
    TResultForm3* ResultForm3 = nullptr;

    // The window of each kind that belongs to the page.
    SetupPage& setupPage(ElectionPage page) const { return *m_setupPages[pageNumber(page) - 1]; }
    BallotPage& ballotPage(ElectionPage page) const { return *m_ballotPages[pageNumber(page) - 1]; }
    ResultsPage& resultsPage(ElectionPage page) const {
        return *m_resultsPages[pageNumber(page) - 1];
    }

protected:
    // The same windows by kind, in page order, which only the code that creates them can tell
    // (here the window classes are only names).
    std::array<SetupPage*, 3> m_setupPages{};
    std::array<BallotPage*, 3> m_ballotPages{};
    std::array<ResultsPage*, 3> m_resultsPages{};

private:
    std::unique_ptr<ElectionStore> m_store;
};

}  // namespace urna
