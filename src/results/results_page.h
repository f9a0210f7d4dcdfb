// A results page: every candidate of its page's two posts with the stored number of votes. The
// page holds its results copy and reads it afresh from the page's files at every activation.
#pragma once

#include <QRect>
#include <array>
#include <optional>

#include "election/catalogue.h"
#include "election/counts.h"
#include "ui/controls.h"
#include "ui/form.h"

class QPushButton;

namespace urna {

// The left edges of a post's title and name labels, and of its count labels: left post, right post.
inline constexpr std::array<int, 2> kResultsNameLeft{16, 304};
inline constexpr std::array<int, 2> kResultsCountLeft{192, 472};
// The width a candidate's name has on the results page: up to its count, less a gap that keeps
// the two apart.
inline int resultsNameWidth(Side side) {
    constexpr int kGap = 8;
    return kResultsCountLeft[sideIndex(side)] - kResultsNameLeft[sideIndex(side)] - kGap;
}

class WindowRegistry;

struct ResultsPageDesign {
    ElectionPage page;
    FormDesign form;
    const char* backPanel;
    Bevel backPanelBevel;
    std::array<int, 2> titleWidths;  // designed widths of the left and right title labels
    const char* button;
    const char* buttonCaption;
    QRect buttonRect;
};

class ResultsPage : public Form {
    Q_OBJECT

public:
    ResultsPage(const ResultsPageDesign& design, WindowRegistry& windows);

    ElectionPage page() const { return m_design.page; }
    QPushButton* button() const { return m_button; }
    const PageCandidates& candidates() const { return m_candidates; }
    const PageTallies& tallies() const { return m_tallies; }
    // The main window's click without an operator: shows the page once the polls are closed, on
    // the names and counts the store read with their state where it read them; false, showing
    // nothing, while they are open.
    bool showOnceClosed();

protected:
    // The other windows, and the store.
    WindowRegistry& windows() const { return m_windows; }
    void FormActivate() override;

private:
    using SlotLabels = std::array<Label*, kSlotCount>;

    void buildPost(Side side);
    void showCopy();
    void showFilledSlotsOnly();

    ResultsPageDesign m_design;
    WindowRegistry& m_windows;
    QWidget* m_backPanel = nullptr;
    std::array<SlotLabels, 2> m_nameLabels{};
    std::array<SlotLabels, 2> m_countLabels{};
    QPushButton* m_button = nullptr;
    PageCandidates m_candidates;
    PageTallies m_tallies{};
    // What showOnceClosed read for the activation it runs.
    struct ReadAhead {
        PageCandidates names;
        PageTallyReads reads;
    };
    std::optional<ReadAhead> m_readAhead;
};

}  // namespace urna
