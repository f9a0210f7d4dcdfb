// A kiosk for the results pages' tests, on the store the test runs on: the lists and counts stored
// as the setup and ballot pages store them, the results pages opened as a user opens them, and the
// forty labels of a page read back.
#pragma once

#include <QLabel>
#include <QStringList>
#include <string>
#include <vector>

#include "base/codec.h"
#include "election/catalogue.h"
#include "folder_store/paths.h"
#include "results/results_page.h"
#include "results/rezultaty.h"
#include "results/rezultaty2.h"
#include "results/rezultaty3.h"
#include "shell/kiosk.h"
#include "shell/main.h"
#include "support/test_election.h"
#include "support/ui_driver.h"

namespace urna::test {

// Ten values (UTF-8) of a post's slots, "Ident0" to "Ident9"; fewer leave the later keys out.
using SlotValues = std::vector<std::string>;

inline std::string iniSection(const char* section, const SlotValues& values) {
    std::string bytes = std::string("[") + section + "]\r\n";
    for (size_t i = 0; i < values.size(); ++i)
        bytes += slotKey(static_cast<int>(i) + 1) + "=" + utf8ToCp1251(values[i]) + "\r\n";
    return bytes;
}

class ResultsTest : public testing::TestWithParam<StoreKind> {
protected:
    // The results pages as everyone sees them once the voting has ended.
    ResultsTest() { m_election.setPolls(m_session.dir(), true); }

    Kiosk& kiosk() { return m_session.kiosk(); }
    KioskSession& session() { return m_session; }
    BoxRecorder& boxes() { return m_boxes; }
    bool onServer() const { return m_election.onServer(); }
    void setPolls(bool closed) { m_election.setPolls(m_session.dir(), closed); }
    void allowOperator() { m_election.allowOperator(m_session.dir()); }

    // The page's two lists as a setup page stores them: the names (UTF-8) in slots 1, 2, ... and
    // "#" in the rest. On the server a list stored zeroes its post's counts: lists go first.
    void putLists(ElectionPage page, const SlotValues& left, const SlotValues& right) {
        const CandidateList leftList = listOf(left);
        const CandidateList rightList = listOf(right);
        m_election.putLists(m_session.dir(), page, {&leftList, &rightList});
    }
    // The page's counts as the ballot page stores them; slots past the values hold 0.
    void putCounts(ElectionPage page, const SlotValues& left, const SlotValues& right) {
        PageTallies counts{};
        for (const Side side : kSides) {
            const SlotValues& values = side == Side::Left ? left : right;
            for (size_t slot = 0; slot < values.size(); ++slot)
                counts[sideIndex(side)][slot] = std::stoi(values[slot]);
        }
        m_election.putCounts(m_session.dir(), page, counts);
    }

    // The candidate file in the sections the setup page writes.
    void writeCandidates(ElectionPage page, const SlotValues& left, const SlotValues& right) {
        writeFileBytes(
            candidateFilePath(m_session.dir().exePath(), page),
            iniSection(postInfo(postAt(page, Side::Left)).candidateSectionWritten, left) +
                iniSection(postInfo(postAt(page, Side::Right)).candidateSectionWritten, right));
    }
    void writeTallies(ElectionPage page, const SlotValues& left, const SlotValues& right) {
        writeFileBytes(tallyFilePath(m_session.dir().exePath(), page),
                       iniSection(postInfo(postAt(page, Side::Left)).tallySection, left) +
                           iniSection(postInfo(postAt(page, Side::Right)).tallySection, right));
    }

    // The main window's results image, which shows (and so activates) results page 1.
    void clickResultsImage() { click(named<QWidget>(kiosk().Index, "InResultPic")); }
    // The user goes to the main window and then back to the page's window.
    void returnTo(ElectionPage page) {
        kiosk().Index->Show();
        kiosk().resultsPage(page).Show();
    }

    QLabel* label(ElectionPage page, const std::string& name) {
        return named<QLabel>(&kiosk().resultsPage(page), QString::fromStdString(name));
    }
    // The texts of a post's ten name labels (or count labels).
    QStringList names(ElectionPage page, Side side) { return texts(page, side, true); }
    QStringList counts(ElectionPage page, Side side) { return texts(page, side, false); }
    // Per slot whether its row is seen: name label and count label alike, or "mixed".
    std::vector<std::string> rows(ElectionPage page, Side side) {
        const PostInfo& post = postInfo(postAt(page, side));
        std::vector<std::string> seen;
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            const bool name = shown(label(page, slotName(post.resultsNamePrefix, slot)));
            const bool count = shown(label(page, slotName(post.resultsCountPrefix, slot)));
            seen.push_back(name != count ? "mixed" : name ? "shown" : "hidden");
        }
        return seen;
    }

private:
    QStringList texts(ElectionPage page, Side side, bool nameLabels) {
        const PostInfo& post = postInfo(postAt(page, side));
        QStringList result;
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            result << label(page,
                            slotName(nameLabels ? post.resultsNamePrefix : post.resultsCountPrefix,
                                     slot))
                          ->text();
        }
        return result;
    }

    BoxRecorder m_boxes;
    TestElection m_election{GetParam()};
    KioskSession m_session{true, m_election.storeMaker()};
};

inline std::vector<std::string> rowsOf(int shownCount, int hiddenCount) {
    std::vector<std::string> result(static_cast<size_t>(shownCount), "shown");
    result.insert(result.end(), static_cast<size_t>(hiddenCount), "hidden");
    return result;
}

inline const std::vector<std::string> kAllShown = rowsOf(10, 0);

}  // namespace urna::test
