// A small reference model of the election as the kiosk must hold it: the bytes of the six data
// files, the voter markers, the in-memory copies of the pages, and what a user sees (windows,
// post panels, forward buttons, editor fields, results labels, message boxes). Each user action
// has a method here that does what the program's handlers must do; the model test drives the real
// windows with the same actions and compares the two after every step.
//
// Posts are numbered 0 to 5 in page order (Prezident, MinObr, Mculture, Fculture, Obp, Kraeved):
// post k belongs to page k / 2 + 1, on the left for even k. Slots are numbered 1 to 10.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace urna::test {

inline constexpr int kModelPosts = 6;
inline constexpr int kModelSlots = 10;
inline constexpr int kModelWindows = 10;

// The ten windows in creation order.
enum class Window {
    Index,
    OptionsForm1,
    VoteForm1,
    ResultForm1,
    OptionsForm2,
    OptionsForm3,
    VoteForm2,
    VoteForm3,
    ResultForm2,
    ResultForm3,
};

const char* windowName(Window window);
Window setupWindow(int page);
Window ballotWindow(int page);
Window resultsWindow(int page);
inline int pageOfPost(int post) {
    return post / 2 + 1;
}
inline int sideOfPost(int post) {
    return post % 2;
}
inline int postAt(int page, int side) {
    return 2 * (page - 1) + side;
}

// Names of the posts as the tests print them ("Prezident").
const char* postName(int post);
// Sections of the files, as the program's writers spell them.
const char* candidateSectionWritten(int post);
const char* tallySection(int post);
// Prefix of the editor fields of a post on its setup page ("Prez" gives "Prez1").
const char* editorFieldPrefix(int post);
// The initial text of the post's count field.
QString initialCountText(int post);

// The windows-1251 bytes of a text made of ASCII and Russian letters (Ё and ё included).
std::string cp1251(const QString& text);
// Names compared as the voters folder compares them: letter case ignored, Latin and Cyrillic.
QString foldedName(const QString& name);
// The standard integer conversion of the count texts the model test types; nothing for a text
// that does not convert.
std::optional<int32_t> countValue(const QString& text);

struct ExpectedBox {
    bool plain = false;       // the plain message box; otherwise the standard error box
    QString text;             // with the full stop the error box adds
    bool prefixOnly = false;  // the rest (the system's wording of a cause) is not predicted
};

using SlotNames = std::array<QString, kModelSlots>;
using SlotCounts = std::array<int32_t, kModelSlots>;

// A candidate file: its sections in the order they were first written, each with its ten values.
struct CandidateSection {
    std::string name;
    SlotNames values;
};
using CandidateFile = std::vector<CandidateSection>;

class ElectionModel {
public:
    // votersFolder ends in "/"; it only goes into the predicted "Cannot create file" message.
    explicit ElectionModel(std::string votersFolder);

    // ----- The user's actions, as the program must answer them. -----
    // Start-up: the ballot pages load their copies, only the main window is shown. Also the
    // start after a crash or after the main window closed; nothing from memory survives.
    void start();
    void typeName(const QString& name) { m_nameField = name; }
    void checkIn();
    void select(int post, int slot);
    void vote(int post);
    void forward(int page);  // "Далее" on ballot pages 1 and 2, "Закончить голосование" on 3
    void closeBox(Window window);  // not for the main window: closeMainWindow
    void activate(Window window);  // the window's Show(), as when the user clicks into it
    // The operator's session ends: the setup pages close, each storing its new lists, and the
    // results pages close too.
    void votingImage();
    void resultsImage() { show(Window::ResultForm1); }
    void showSetupPage1() { show(Window::OptionsForm1); }
    void typeCount(int post, const QString& text) { m_setup[post].countText = text; }
    void countStep(int post);
    void typeField(int post, int n, const QString& text) { m_setup[post].fields[n - 1] = text; }
    // Enter in any text field of a setup page runs the count step of the page's left post.
    void enterOnSetupPage(int page) { countStep(postAt(page, 0)); }
    void createStep(int post);
    void setupBottomButton(int page);  // "Далее" on pages 1 and 2, "Завершить" on page 3
    void resultsButton(int page);
    // Closes every other visible window in creation order, as closing the main window does.
    void closeMainWindow();

    // ----- What must be seen. -----
    bool visible(Window window) const { return m_visible[static_cast<int>(window)]; }
    std::optional<Window> active() const { return m_active; }
    bool postPanelShown(int post) const { return m_ballot[post].panelShown; }
    bool forwardShown(int page) const { return m_forwardShown[page - 1]; }
    const QString& nameField() const { return m_nameField; }
    // The caption of a radio button (the name read at start-up or stored since) and whether it is
    // hidden.
    const QString& radioCaption(int post, int slot) const { return m_ballot[post].names[slot - 1]; }
    bool radioHidden(int post, int slot) const { return radioCaption(post, slot) == "#"; }
    int selected(int post) const { return m_ballot[post].selected; }  // 0: none
    const SlotCounts& ballotTallies(int post) const { return m_ballot[post].tallies; }

    const QString& countText(int post) const { return m_setup[post].countText; }
    const std::vector<QString>& editorFields(int post) const { return m_setup[post].fields; }
    // The panel heading (or for Mculture the editor panel) and the create button.
    bool editorRevealed(int post) const { return m_setup[post].revealed; }
    QString setupTitle(int post) const;

    const QString& resultsName(int post, int slot) const {
        return m_results[post].nameLabels[slot - 1];
    }
    const QString& resultsCount(int post, int slot) const {
        return m_results[post].countLabels[slot - 1];
    }
    bool resultsRowHidden(int post, int slot) const { return m_results[post].hidden[slot - 1]; }

    // The files' bytes; nothing while a file does not exist.
    std::optional<std::string> candidateFileBytes(int page) const;
    std::optional<std::string> tallyFileBytes(int page) const;
    // The file names in the voters folder.
    std::set<QString> markerFiles() const;

    // The boxes shown since the last call, and forgets them.
    std::vector<ExpectedBox> takeBoxes();

private:
    void closeResultsWithTheSession();
    struct BallotPost {
        SlotNames names;  // as loaded at start-up or taken from a stored list
        SlotCounts tallies{};
        bool panelShown = false;
        int selected = 0;
        bool open = false;  // the check-in's one vote on the post is still to come
    };
    struct SetupPost {
        QString countText;
        std::vector<QString> fields;  // the editor fields, in creation order
        bool revealed = false;
        bool created = false;  // the title reads "Голосование создано..."
        std::optional<SlotNames> newList;  // filled by a create step since its last store
    };
    struct ResultsPost {
        SlotNames names;  // the results copy
        SlotCounts counts{};
        SlotNames nameLabels;
        SlotNames countLabels;
        std::array<bool, kModelSlots> hidden{};
    };

    void show(Window window);
    void close(Window window);  // runs the window's close handler, then hides it
    void runActivation(Window window);
    void storeTallies(int page);
    void storeCandidates(int page);
    void loadResults(int page);
    // The value a reader gets for a slot of a post from candidate file `page`.
    std::optional<QString> readCandidate(int post, int slot) const;
    void error(const QString& message);

    std::string m_votersFolder;

    // What outlives a run.
    std::array<CandidateFile, 3> m_candidateFiles;
    std::array<std::optional<std::array<SlotCounts, 2>>, 3> m_tallyFiles;
    std::set<QString> m_markers;

    // What a run holds.
    std::array<bool, kModelWindows> m_visible{};
    std::optional<Window> m_active;
    std::array<BallotPost, kModelPosts> m_ballot;
    std::array<bool, 3> m_forwardShown{};
    QString m_nameField;
    std::optional<QString> m_acceptedName;  // the voter whose turn is under way
    std::array<SetupPost, kModelPosts> m_setup;
    std::array<ResultsPost, kModelPosts> m_results;
    std::vector<ExpectedBox> m_boxes;
};

}  // namespace urna::test
