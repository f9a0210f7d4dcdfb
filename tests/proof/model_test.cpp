// Seeded random sessions at the kiosk, driven through the real windows, against the election
// model: voters checking in under new, repeated and case-variant names, selecting and voting,
// moving on, closing and activating windows; the operator counting and creating lists on the
// setup pages; results pages opened; the main window closed and the kiosk started again; crashes.
// After every step the program and the model agree on the six files, the markers, the windows,
// panels, buttons, fields and labels, and the message boxes. A failure is shrunk to a short
// sequence that still fails, replayed from a fresh kiosk folder each time.
//
// A longer run on demand: URNA_MODEL_SEED=<seed> URNA_MODEL_STEPS=<steps> proof_tests
// --gtest_filter='ModelRunOnDemand.*' (either variable alone will do; without a seed one is drawn
// and printed).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include "base/codec.h"
#include "election/catalogue.h"
#include "proof/election_model.h"
#include "support/ui_driver.h"
#include "ui/form.h"

namespace urna::test {
namespace {

// ----- Actions -----

struct Action {
    // The note beside a kind names the fields that kind reads; step(), applyToModel() and
    // possible() ignore the others. A new kind needs a case in these three and in describe(), and
    // an entry in Scenario::next() before a random session can draw it.
    enum class Kind {
        CheckIn,        // text typed first unless nothing; enter: Enter in the name field
        Select,         // post, slot
        Vote,           // post
        Forward,        // page
        CloseBox,       // window (never the main window)
        Activate,       // window
        VotingImage,    //
        ResultsImage,   // results page 1's Show(), standing in for the operator's results image
        ShowSetup,      // setup page 1's Show(), standing in for the settings image
        CountStep,      // post, text typed first unless nothing
        EnterOnSetup,   // post and slot (0: the post's count field, n: editor field n), text
        TypeField,      // post, slot (the editor field), text
        Create,         // post
        SetupBottom,    // page
        ResultsButton,  // page
        CloseMain,      // the main window's close box, then the kiosk is started again
        Crash,          // the kiosk ends without closing anything and is started again
    };
    Kind kind;
    int post = 0;  // the page for Forward, SetupBottom and ResultsButton
    // Counted from 1 wherever it names a radio button or an editor field. Only EnterOnSetup gives
    // 0 a meaning of its own, the count field.
    int slot = 0;
    Window window = Window::Index;
    // Nothing means that the field keeps what it holds. An empty string is different: it is itself
    // typed. TypeField must carry a text, since applyToModel() reads it without asking whether
    // there is one.
    std::optional<QString> text;
    bool enter = false;
};

// The quotes make an empty name and leading or trailing blanks visible in a report, where " Иванов
// Иван" and "Иванов Иван" are two different voters.
std::string quoted(const QString& text) {
    return "'" + text.toStdString() + "'";
}

std::string describe(const Action& a) {
    using K = Action::Kind;
    // Looked up for every kind, also where the field holds a page. Pages 1 to 3 lie within the
    // post numbers 0 to 5, so the lookup stays in range and its result simply goes unused.
    const std::string post = postName(a.post);
    const std::string typed = a.text ? quoted(*a.text) : "as typed before";
    switch (a.kind) {
        case K::CheckIn:
            return "check-in " + (a.text ? quoted(*a.text) : "with the name field as it is") +
                   (a.enter ? " (Enter)" : "");
        case K::Select:
            return "select " + post + " slot " + std::to_string(a.slot);
        case K::Vote:
            return "vote " + post;
        case K::Forward:
            return a.post == 3 ? "Закончить голосование"
                               : "Далее on ballot page " + std::to_string(a.post);
        case K::CloseBox:
            return std::string("close box of ") + windowName(a.window);
        case K::Activate:
            return std::string("activate ") + windowName(a.window);
        case K::VotingImage:
            return "click the voting image";
        case K::ResultsImage:
            return "click the results image";
        case K::ShowSetup:
            return "show OptionsForm1";
        case K::CountStep:
            return "count step " + post + " " + typed;
        case K::EnterOnSetup:
            // With slot 0 and post 0 this reads "Prezident's count field"; with slot 2 it names
            // the editor field "Prez2".
            return "Enter in " +
                   (a.slot == 0 ? post + "'s count field"
                                : std::string(editorFieldPrefix(a.post)) + std::to_string(a.slot)) +
                   (a.text ? " after typing " + quoted(*a.text) : "");
        case K::TypeField:
            return "type " + typed + " into " + editorFieldPrefix(a.post) + std::to_string(a.slot);
        case K::Create:
            return "create " + post;
        case K::SetupBottom:
            return a.post == 3 ? "Завершить" : "Далее on setup page " + std::to_string(a.post);
        case K::ResultsButton:
            return a.post == 3 ? "Закончить on results page 3"
                               : "Далее on results page " + std::to_string(a.post);
        case K::CloseMain:
            return "close the main window, then start again";
        case K::Crash:
            return "crash, then start again";
    }
    // Reached only by a value outside the enumeration, since each kind returns from its own case.
    return "?";
}

// Fills the struct by position, so the order here must follow the order of Action's fields. Enter
// starts as false; Scenario::checkIn() sets it afterwards when it wants the key instead of the
// button.
Action act(Action::Kind kind, int post = 0, int slot = 0, Window window = Window::Index,
           std::optional<QString> text = std::nullopt) {
    return Action{kind, post, slot, window, std::move(text), false};
}

// Whether a user could take the action now: its window and control are seen.
bool possible(const ElectionModel& m, const Action& a) {
    using K = Action::Kind;
    // Needed by replay(): once shrinking has dropped an earlier step, a later one may have lost
    // its window, panel or field, and is then skipped instead of being driven at a hidden control.
    // Scenario::next() applies the same conditions when it offers actions, so a change to one
    // belongs in the other too.
    switch (a.kind) {
        case K::CheckIn:
            return m.visible(Window::VoteForm1);
        case K::Select:
            return m.visible(ballotWindow(pageOfPost(a.post))) && m.postPanelShown(a.post) &&
                   !m.radioHidden(a.post, a.slot);
        case K::Vote:
            return m.visible(ballotWindow(pageOfPost(a.post))) && m.postPanelShown(a.post);
        case K::Forward:
            return m.visible(ballotWindow(a.post)) && m.forwardShown(a.post);
        case K::CloseBox:
            // The main window is ruled out because closing it ends the run. That is CloseMain,
            // which also starts the kiosk again.
            return a.window != Window::Index && m.visible(a.window);
        case K::Activate:
            return m.visible(a.window);
        case K::CountStep:
            return m.visible(setupWindow(pageOfPost(a.post)));
        case K::EnterOnSetup:
        case K::TypeField:
            // Slot 0, the count field, passes on the window alone, because any number of fields is
            // at least 0. Slot 3 needs at least three editor fields, which exist only after a
            // count step has created them.
            return m.visible(setupWindow(pageOfPost(a.post))) &&
                   m.editorFields(a.post).size() >= static_cast<size_t>(a.slot);
        case K::Create:
            return m.visible(setupWindow(pageOfPost(a.post))) && m.editorRevealed(a.post);
        case K::SetupBottom:
            return m.visible(setupWindow(a.post));
        case K::ResultsButton:
            return m.visible(resultsWindow(a.post));
        // These need no condition. The main window is shown after each start, CloseBox is never
        // aimed at it, and CloseMain starts the kiosk again within the same step.
        case K::VotingImage:
        case K::ResultsImage:
        case K::ShowSetup:
        case K::CloseMain:
        case K::Crash:
            return true;
    }
    return false;
}

// ----- Random sessions -----

const QStringList kSurnames{"Иванов",   "Петрова", "Сидоров", "Ёлкина",
                            "Кузнецов", "ОРЛОВА",  "Smith",   "Ли"};
// With the eight surnames this makes 40 ordinary voters, few enough for names to return within a
// session. Both lists hold Ё or ё and Latin letters, so that ignoring letter case is tried on
// these too.
const QStringList kFirstNames{"Иван", "Анна", "Пётр", "Алёна", "John"};
// Names that are no ordinary voter: the empty name, a leading blank (another voter), the prompt,
// and names that form no marker path.
const QStringList kOddNames{"", " Иванов Иван", "Фамилия и Имя", "Иванов/Иван", "a:b", "Кот\\Пёс"};
// Only the exact text "#" hides a slot, since radioHidden() compares the whole caption; "##" has
// to appear as an ordinary name. The blank, padded and quoted entries try whether a name comes
// back from the candidate file as the model predicts.
const QStringList kCandidateNames{
    "Иванов", "Петрова Анна", "Smith", "#",      "##",          "",    "  ", " Орлов ",
    "'Кот'",  "\"Пёс\"",      "none",  "Ёлкина", "Мария-Луиза", "Zed",
};
// Counts that convert (3 twice as often), then texts that do not.
const QStringList kCountTexts{"0",   "1",  "2",   "3",  "3",   "4",   "5",  "7",
                              "10",  "12", "-1",  "-7", "  2", "+3",  "$4", "0x2",
                              "011", " 1", "abc", "3 ", "",    "два", "1.5"};

// Makes up a session step by step. Every random decision draws from the one engine, so the number
// and order of draws are part of what a seed means: a new choice, another weight or an extra draw
// changes the sessions that the existing seeds produce.
class Scenario {
public:
    explicit Scenario(uint32_t seed) : m_rng(seed) {}

    // Collects what a user could do now, each with a weight, and draws one in proportion to the
    // weights. The choices are kept as functions and only the drawn one is called, so the names
    // and texts of the rejected ones use up no random numbers.
    Action next(const ElectionModel& m) {
        m_choices.clear();
        using K = Action::Kind;
        if (m.visible(Window::VoteForm1)) {
            add(5, [&] { return checkIn(); });
        }
        for (int post = 0; post < kModelPosts; ++post) {
            const int page = pageOfPost(post);
            if (m.visible(ballotWindow(page)) && m.postPanelShown(post)) {
                std::vector<int> open;
                // Gathers the slots whose radio button can be clicked. A "#" slot is left out
                // here, as it is in possible().
                for (int slot = 1; slot <= kModelSlots; ++slot) {
                    if (!m.radioHidden(post, slot))
                        open.push_back(slot);
                }
                // With all ten slots hidden there is nothing to pick, and pick(0) would ask for a
                // range that ends at the largest size_t.
                if (!open.empty()) {
                    // The list is captured by value because the function runs only after these
                    // loops have ended, when the local vector is gone.
                    add(3, [=, this] { return act(K::Select, post, open[pick(open.size())]); });
                }
                // Offered whether or not a slot is selected, so that pressing the button without a
                // choice is tried as well.
                add(3, [=] { return act(K::Vote, post); });
            }
            if (m.visible(setupWindow(page))) {
                const size_t fields = m.editorFields(post).size();
                // Fields come once per run; later count steps mostly meet the first one.
                add(fields > 0 ? 0.6 : 2.5, [=, this] { return countStep(post); });
                if (fields > 0) {
                    add(3, [=, this] {
                        // pick() counts from 0 and the editor fields from 1. With five fields the
                        // result runs from 1 to 5.
                        return act(K::TypeField, post, 1 + static_cast<int>(pick(fields)),
                                   Window::Index, candidateName());
                    });
                }
                if (m.editorRevealed(post))
                    add(2.5, [=] { return act(K::Create, post); });
                // Offered even before any editor field exists. enterOnSetup() then falls back to
                // the count field.
                add(0.3, [=, this] { return enterOnSetup(post, fields); });
            }
        }
        for (int page = 1; page <= 3; ++page) {
            if (m.visible(ballotWindow(page)) && m.forwardShown(page))
                add(4, [=] { return act(K::Forward, page); });
            if (m.visible(setupWindow(page)))
                add(1, [=] { return act(K::SetupBottom, page); });
            if (m.visible(resultsWindow(page)))
                add(2, [=] { return act(K::ResultsButton, page); });
        }
        for (int w = 0; w < kModelWindows; ++w) {
            const auto window = static_cast<Window>(w);
            if (!m.visible(window))
                continue;
            if (window != Window::Index)
                add(0.7, [=] { return act(K::CloseBox, 0, 0, window); });
            add(0.7, [=] { return act(K::Activate, 0, 0, window); });
        }
        // Weighs 3 while ballot page 1 is closed, so that voting soon gets going, and 0.3 while it
        // is open, so that a press in the middle of a voter's turn still happens now and then. The
        // setup page below is treated the same way.
        add(m.visible(Window::VoteForm1) ? 0.3 : 3, [] { return act(K::VotingImage); });
        add(1, [] { return act(K::ResultsImage); });
        add(m.visible(Window::OptionsForm1) ? 0.3 : 1.2, [] { return act(K::ShowSetup); });
        // Both kinds of restart are rare on purpose: each ends the run with its open windows and
        // typed texts, and frequent ones would leave sessions too short to reach the later pages.
        add(0.15, [] { return act(K::CloseMain); });
        add(0.15, [] { return act(K::Crash); });

        // Just after a start only the main window is shown, and the weights are 0.7 for activating
        // it, 3 for the voting image, 1 for the results image, 1.2 for the setup page and 0.15 for
        // each restart. The total is 6.2, so the voting image comes up in about 48 of 100 draws.
        double total = 0;
        for (const auto& choice : m_choices)
            total += choice.first;
        double at = std::uniform_real_distribution<double>(0, total)(m_rng);
        // Walks the choices and takes off each weight until the rest falls inside one. After a
        // start a draw of 3.5 passes the first weight, 0.7, and leaves 2.8, which is below 3 and
        // so means the voting image.
        for (const auto& choice : m_choices) {
            if (at < choice.first)
                return choice.second();
            at -= choice.first;
        }
        // Rounding in the subtractions can leave a rest that falls inside no weight, and then the
        // last choice is taken. The list is never empty, because the five actions without a
        // condition are added each time.
        return m_choices.back().second();
    }

private:
    // Weights are relative and need not add up to anything, so a choice can be added without
    // touching the others.
    void add(double weight, std::function<Action()> make) {
        m_choices.emplace_back(weight, std::move(make));
    }
    // Gives an index from 0 to n - 1. The caller must make sure that n is at least 1.
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_rng); }
    double chance() { return std::uniform_real_distribution<double>(0, 1)(m_rng); }

    // Moderately many voters, so that names come back, often in another letter case.
    QString voterName() {
        // One draw decides between three sorts of name: above 0.93 an odd one (7 in 100), above
        // 0.7 an ordinary one in random letter case (23 in 100), otherwise the name as listed. The
        // odd names have to be tested first, since their range lies inside the second one.
        const double r = chance();
        if (r > 0.93)
            return kOddNames[pick(kOddNames.size())];
        QString name =
            kSurnames[pick(kSurnames.size())] + " " + kFirstNames[pick(kFirstNames.size())];
        if (r > 0.7) {
            // Each letter is decided on its own, so "Иванов Иван" may become "иВАнОв ИвАн". To the
            // voters folder that is the same voter again, though the spelling differs.
            for (QChar& c : name)
                c = chance() < 0.5 ? c.toUpper() : c.toLower();
        }
        return name;
    }
    QString candidateName() { return kCandidateNames[pick(kCandidateNames.size())]; }

    Action checkIn() {
        Action a = act(Action::Kind::CheckIn);
        // In the other 15 of 100 cases the name field is left alone, so that the same voter can
        // press again while the turn is still under way.
        if (chance() < 0.85)
            a.text = voterName();
        a.enter = chance() < 0.25;
        return a;
    }
    Action countStep(int post) {
        // Without a text the step reads what the count field holds already: the initial text, or
        // whatever was typed last.
        Action a = act(Action::Kind::CountStep, post);
        if (chance() < 0.85)
            a.text = kCountTexts[pick(kCountTexts.size())];
        return a;
    }
    Action enterOnSetup(int post, size_t fields) {
        Action a = act(Action::Kind::EnterOnSetup, post);
        // The order of the conditions matters: with no fields the second draw is not made and
        // pick() is not called with 0. Otherwise half the presses go to the count field and half
        // to one of the editor fields.
        a.slot = fields > 0 && chance() < 0.5 ? 1 + static_cast<int>(pick(fields)) : 0;
        // The text suits the field: a count for slot 0, a candidate name for an editor field.
        // Three presses in ten type nothing first.
        if (chance() < 0.7)
            a.text = a.slot == 0 ? kCountTexts[pick(kCountTexts.size())] : candidateName();
        return a;
    }

    // The standard fixes the numbers this engine yields for a seed, but not how the distributions
    // turn them into choices. A seed therefore stands for one session only under the same standard
    // library.
    std::mt19937 m_rng;
    std::vector<std::pair<double, std::function<Action()>>> m_choices;
};

// What the action must do, on the model alone.
void applyToModel(ElectionModel& m, const Action& a) {
    using K = Action::Kind;
    // Where an action carries a text, it is put into the model's field before the method that
    // reads it is called. Harness::step() keeps the same order with the real controls: type first,
    // then click or press Enter.
    switch (a.kind) {
        case K::CheckIn:
            if (a.text)
                m.typeName(*a.text);
            m.checkIn();
            break;
        case K::Select:
            m.select(a.post, a.slot);
            break;
        case K::Vote:
            m.vote(a.post);
            break;
        case K::Forward:
            m.forward(a.post);
            break;
        case K::CloseBox:
            m.closeBox(a.window);
            break;
        case K::Activate:
            m.activate(a.window);
            break;
        case K::VotingImage:
            m.votingImage();
            break;
        case K::ResultsImage:
            m.resultsImage();
            break;
        case K::ShowSetup:
            m.showSetupPage1();
            break;
        case K::CountStep:
            if (a.text)
                m.typeCount(a.post, *a.text);
            m.countStep(a.post);
            break;
        case K::EnterOnSetup:
            if (a.text && a.slot == 0)
                m.typeCount(a.post, *a.text);
            else if (a.text)
                m.typeField(a.post, a.slot, *a.text);
            // The page is passed on, not the post, because Enter counts for the left post even
            // when the field belongs to the right one. For post 3 the page is 3 / 2 + 1 = 2, and
            // the count step runs for post 2.
            m.enterOnSetupPage(pageOfPost(a.post));
            break;
        case K::TypeField:
            m.typeField(a.post, a.slot, *a.text);
            break;
        case K::Create:
            m.createStep(a.post);
            break;
        case K::SetupBottom:
            m.setupBottomButton(a.post);
            break;
        case K::ResultsButton:
            m.resultsButton(a.post);
            break;
        case K::CloseMain:
            // Used when the model runs alone, in the coverage test. Harness::step() takes these
            // two calls apart so that it can compare between them.
            m.closeMainWindow();
            m.start();
            break;
        case K::Crash:
            // Nothing is closed first, so nothing that a close handler would have stored reaches
            // the files. The files and markers written earlier stay.
            m.start();
            break;
    }
}

// ----- The program under test -----

// The controls a step touches or checks, looked up once per start of the kiosk.
struct Controls {
    // The pointers belong to the windows of one kiosk run, so after a restart the whole struct has
    // to be looked up again. Windows are indexed by their Window value, posts from 0 to 5, slots
    // by slot - 1 and pages by page - 1. The editor fields are not kept here, because count steps
    // create them during the run.
    std::array<Form*, kModelWindows> windows{};
    std::array<QWidget*, kModelPosts> ballotPanels{};
    std::array<std::array<QRadioButton*, kModelSlots>, kModelPosts> radios{};
    std::array<QPushButton*, kModelPosts> voteButtons{};
    std::array<QPushButton*, 3> forwardButtons{};
    QLineEdit* nameField = nullptr;
    QPushButton* checkInButton = nullptr;
    QWidget* votingImage = nullptr;
    std::array<QLabel*, kModelPosts> titles{};
    std::array<QLineEdit*, kModelPosts> countFields{};
    std::array<QPushButton*, kModelPosts> countButtons{};
    std::array<QWidget*, kModelPosts> revealedControls{};  // panel label, or Mculture's panel
    std::array<QPushButton*, kModelPosts> createButtons{};
    std::array<QPushButton*, 3> setupBottomButtons{};
    std::array<std::array<QLabel*, kModelSlots>, kModelPosts> resultNames{};
    std::array<std::array<QLabel*, kModelSlots>, kModelPosts> resultCounts{};
    std::array<QPushButton*, 3> resultsButtons{};
};

// Finds a control by type and object name at any depth below the window. It throws if there is
// none, so that a wrong name ends the run with a message; randomRun() and replay() catch it and
// report it as a failure.
template <class T>
T* child(QWidget* root, const std::string& name) {
    auto* found = root->findChild<T*>(QString::fromStdString(name));
    if (found == nullptr)
        throw std::runtime_error("no control " + name + " in " + root->objectName().toStdString());
    return found;
}

Controls lookUp(Kiosk& kiosk) {
    Controls c;
    for (int w = 0; w < kModelWindows; ++w) {
        c.windows[w] = kiosk.windows()[w];
        // The harness takes a window by its enumeration value, so position 3, for example, must be
        // ResultForm1. A different order would have the steps driven at the wrong windows, so it
        // is refused at once.
        if (c.windows[w]->objectName() != windowName(static_cast<Window>(w)))
            throw std::runtime_error("the windows are not in creation order");
    }
    auto window = [&](Window w) { return c.windows[static_cast<int>(w)]; };
    for (int post = 0; post < kModelPosts; ++post) {
        // The cast holds only while PostId numbers the posts in the same order as the model, 0 to
        // 5.
        const PostInfo& info = postInfo(static_cast<PostId>(post));
        QWidget* ballot = window(ballotWindow(pageOfPost(post)));
        c.ballotPanels[post] = child<QWidget>(ballot, info.ballotPanel);
        for (int slot = 1; slot <= kModelSlots; ++slot)
            c.radios[post][slot - 1] =
                child<QRadioButton>(ballot, slotName(info.ballotRadioPrefix, slot));
        c.voteButtons[post] = child<QPushButton>(ballot, info.ballotVoteButton);

        QWidget* setup = window(setupWindow(pageOfPost(post)));
        c.titles[post] = child<QLabel>(setup, info.setupTitleLabel);
        c.countFields[post] = child<QLineEdit>(setup, info.setupCountEdit);
        c.countButtons[post] = child<QPushButton>(setup, info.setupCountButton);
        c.revealedControls[post] = post == 2 ? child<QWidget>(setup, info.setupEditorPanel)
                                             : child<QWidget>(setup, info.setupPanelLabel);
        c.createButtons[post] = child<QPushButton>(setup, info.setupCreateButton);

        QWidget* results = window(resultsWindow(pageOfPost(post)));
        for (int slot = 1; slot <= kModelSlots; ++slot) {
            c.resultNames[post][slot - 1] =
                child<QLabel>(results, slotName(info.resultsNamePrefix, slot));
            c.resultCounts[post][slot - 1] =
                child<QLabel>(results, slotName(info.resultsCountPrefix, slot));
        }
    }
    for (int page = 1; page <= 3; ++page) {
        const std::string n = std::to_string(page);
        c.forwardButtons[page - 1] =
            child<QPushButton>(window(ballotWindow(page)), "VFNextBtn" + n);
        // Only the first two setup pages number this button (OpNextBtn1, OpNextBtn2). On page 3
        // the button in its place finishes the setup and has a name of its own.
        c.setupBottomButtons[page - 1] = child<QPushButton>(
            window(setupWindow(page)), page == 3 ? "OpShutDownBtn" : "OpNextBtn" + n);
        c.resultsButtons[page - 1] =
            child<QPushButton>(window(resultsWindow(page)), "ResNextBtn" + n);
    }
    c.nameField = child<QLineEdit>(window(Window::VoteForm1), "VFActivEdit");
    c.checkInButton = child<QPushButton>(window(Window::VoteForm1), "VFActivEditBtn");
    c.votingImage = child<QWidget>(window(Window::Index), "InZorviPic");
    return c;
}

// Something the program does to itself behind the user's back, to show that the check sees it.
using Sabotage = std::function<void(const Action&, const ElectionModel&, const KioskDir&)>;

// Turns file bytes into something readable in a report. The windows-1251 text becomes UTF-8, and a
// file that does not exist reads differently from an empty one, which gives just two quotation
// marks.
std::string bytesForHumans(const std::optional<std::string>& bytes) {
    if (!bytes)
        return "(no file)";
    std::string text = cp1251ToUtf8(*bytes);
    std::string out;
    for (const char c : text) {
        // Line ends are spelled out, so that two lines that differ only in a carriage return do
        // not look alike in the report.
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return "\"" + out + "\"";
}

// The lines of a file, each with its line end.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size();) {
        // A last line without an end is kept as it is: "a\r\nb" gives "a\r\n" and "b". A line end
        // at the very end of the file adds no empty line after it, and an empty file gives no
        // lines at all.
        const size_t end = bytes.find('\n', at);
        const size_t next = end == std::string::npos ? bytes.size() : end + 1;
        lines.push_back(bytes.substr(at, next - at));
        at = next;
    }
    return lines;
}

std::string shownText(bool shown) {
    return shown ? "shown" : "hidden";
}

// One kiosk folder with the program running in it and the model beside it.
class Harness {
public:
    // Brings up the program and looks up its controls. A control that cannot be found throws from
    // here, so the harness has to be created inside the caller's try block.
    explicit Harness(Sabotage sabotage = {})
        : m_model(votersFolderOf()), m_sabotage(std::move(sabotage)) {
        m_controls = lookUp(m_session.kiosk());
    }

    const ElectionModel& model() const { return m_model; }

    // Performs the action on the program and on the model; returns how they differ afterwards.
    std::string step(const Action& a) {
        using K = Action::Kind;
        // A reference and not a copy: restart() assigns new controls to the same member, so a step
        // that restarts the kiosk does not go on with the old pointers.
        Controls& c = m_controls;
        switch (a.kind) {
            case K::CheckIn:
                if (a.text)
                    typeInto(c.nameField, *a.text);
                if (a.enter)
                    pressEnter(c.nameField);
                else
                    click(c.checkInButton);
                break;
            case K::Select: {
                QRadioButton* radio = c.radios[a.post][a.slot - 1];
                // The point is taken from the left edge at half height, so it does not depend on
                // the caption, which can be empty or long.
                clickAt(radio, {6, radio->height() / 2});
                break;
            }
            case K::Vote:
                click(c.voteButtons[a.post]);
                break;
            case K::Forward:
                click(c.forwardButtons[a.post - 1]);
                break;
            case K::CloseBox:
                closeBox(c.windows[static_cast<int>(a.window)]);
                break;
            case K::Activate:
                c.windows[static_cast<int>(a.window)]->Show();
                break;
            case K::VotingImage:
                click(c.votingImage);
                break;
            case K::ResultsImage:
                // While the polls are open only the operator's press opens them.
                c.windows[static_cast<int>(Window::ResultForm1)]->Show();
                break;
            case K::ShowSetup:
                c.windows[static_cast<int>(Window::OptionsForm1)]->Show();
                break;
            case K::CountStep:
                if (a.text)
                    typeInto(c.countFields[a.post], *a.text);
                click(c.countButtons[a.post]);
                break;
            case K::EnterOnSetup:
            case K::TypeField: {
                QLineEdit* field = a.kind == K::EnterOnSetup && a.slot == 0
                                       ? c.countFields[a.post]
                                       : editorField(a.post, a.slot);
                // The model has this field, or the action would not have been chosen, so its
                // absence from the program is already a difference. The step ends here, before the
                // model is moved on.
                if (field == nullptr)
                    return "no editor field " + std::string(editorFieldPrefix(a.post)) +
                           std::to_string(a.slot);
                if (a.text)
                    typeInto(field, *a.text);
                // EnterOnSetup and TypeField share the lookup and the typing; only the former goes
                // on to press the key.
                if (a.kind == K::EnterOnSetup)
                    pressEnter(field);
                break;
            }
            case K::Create:
                click(c.createButtons[a.post]);
                break;
            case K::SetupBottom:
                click(c.setupBottomButtons[a.post - 1]);
                break;
            case K::ResultsButton:
                click(c.resultsButtons[a.post - 1]);
                break;
            case K::CloseMain: {
                closeBox(c.windows[static_cast<int>(Window::Index)]);
                // The model takes its first half here, so that both sides are compared while the
                // main window is closed and the kiosk is not yet started again. What the closing
                // windows store or show is then checked by itself, before a new start covers it
                // up.
                m_model.closeMainWindow();
                QCoreApplication::processEvents();
                if (std::string difference = compare(); !difference.empty())
                    return "when the main window had closed: " + difference;
                // The program and the model start again together. The comparison at the end of the
                // step then covers the state after the start.
                restart();
                m_model.start();
                break;
            }
            case K::Crash:
                // Only the program's half; the model's start comes from applyToModel() below.
                restart();
                break;
        }
        // CloseMain has moved the model on already. Applying it again would close and start the
        // model a second time.
        if (a.kind != K::CloseMain)
            applyToModel(m_model, a);
        // Lets work that the action left in the event queue finish, so that the comparison sees
        // the settled state.
        QCoreApplication::processEvents();
        // Runs after both sides have acted and before they are compared, so that planted damage
        // shows up as a difference in the very step that planted it.
        if (m_sabotage)
            m_sabotage(a, m_model, m_session.dir());
        return compare();
    }

    // How the program differs from the model, or nothing.
    std::string compare() {
        // All six parts are compared even when the first already differs, so that one report shows
        // the full extent of a difference.
        std::ostringstream out;
        // The only part that changes anything: it takes the boxes from both sides. A second call
        // in a row would find none, so each step has to be compared once.
        compareBoxes(out);
        compareFiles(out);
        compareWindows(out);
        compareBallots(out);
        compareSetup(out);
        compareResults(out);
        return out.str();
    }

private:
    std::string votersFolderOf() const { return m_session.dir().folder() + "voters/"; }

    // The lookup has to follow the restart, since it reads the windows of the new run. The box
    // recorder and the model are left alone, so boxes shown during the start are judged by the
    // next comparison.
    void restart() {
        m_session.restart();
        m_controls = lookUp(m_session.kiosk());
    }

    // Searched for at each use, because count steps create these fields while the kiosk runs. For
    // post 0 and n = 3 the name is "Prez3". The result is null when there is no such field, and
    // the callers rely on that.
    QLineEdit* editorField(int post, int n) {
        QWidget* setup = m_controls.windows[static_cast<int>(setupWindow(pageOfPost(post)))];
        return setup->findChild<QLineEdit*>(QString(editorFieldPrefix(post)) + QString::number(n));
    }

    void compareBoxes(std::ostringstream& out) {
        const std::vector<BoxRecord> seen = m_boxes.boxes();
        // Both sides are emptied before anything is decided, so that a box counts for one step
        // only and cannot disturb the next.
        m_boxes.take();
        const std::vector<ExpectedBox> expected = m_model.takeBoxes();
        bool same = seen.size() == expected.size();
        // Stops at the first mismatch. When the two numbers of boxes differ the loop does not run
        // at all, which keeps the index within both lists.
        for (size_t i = 0; same && i < seen.size(); ++i) {
            // Any box that is not the plain one counts as an error box. Where the model cannot
            // know the system's wording of a cause, only the beginning of the text has to agree.
            same = (seen[i].kind == BoxKind::Plain) == expected[i].plain &&
                   (expected[i].prefixOnly ? seen[i].text.startsWith(expected[i].text)
                                           : seen[i].text == expected[i].text);
        }
        if (same)
            return;
        out << "message boxes: program [";
        for (const BoxRecord& box : seen)
            out << (box.kind == BoxKind::Plain ? " plain " : " error ") << quoted(box.text);
        out << " ] model [";
        for (const ExpectedBox& box : expected)
            out << (box.plain ? " plain " : " error ") << quoted(box.text)
                << (box.prefixOnly ? "..." : "");
        out << " ]\n";
    }

    void compareFile(std::ostringstream& out, const std::string& name,
                     const std::optional<std::string>& expected) {
        const std::string path = m_session.dir().path(name);
        // A file that does not exist and an empty file are kept apart, because the model predicts
        // when a file first comes into being.
        const std::optional<std::string> actual =
            fileExists(path) ? std::optional(readFileBytes(path)) : std::nullopt;
        if (actual == expected)
            return;
        // With one side absent there are no lines to pair up, so the whole content of the other
        // side is shown.
        if (!actual || !expected) {
            out << name << ": program " << bytesForHumans(actual) << " model "
                << bytesForHumans(expected) << "\n";
            return;
        }
        const std::vector<std::string> programLines = linesOf(*actual);
        const std::vector<std::string> modelLines = linesOf(*expected);
        // Runs to the end of the longer file and shows "(none)" for the shorter one. Lines are
        // paired by number only, so one extra line near the top makes the lines after it appear as
        // differences too.
        for (size_t i = 0; i < std::max(programLines.size(), modelLines.size()); ++i) {
            const auto line = [i](const std::vector<std::string>& lines) {
                return i < lines.size() ? bytesForHumans(lines[i]) : std::string("(none)");
            };
            if (line(programLines) != line(modelLines)) {
                out << name << " line " << i + 1 << ": program " << line(programLines) << " model "
                    << line(modelLines) << "\n";
            }
        }
    }

    void compareFiles(std::ostringstream& out) {
        for (int page = 1; page <= 3; ++page) {
            compareFile(out, "urnakandidat" + std::to_string(page) + ".ini",
                        m_model.candidateFileBytes(page));
            compareFile(out, "urnacount" + std::to_string(page) + ".ini",
                        m_model.tallyFileBytes(page));
        }
        // A set, so the order in which the folder lists its files does not matter. The names are
        // compared letter by letter, so a marker written under another letter case than the
        // model's is noticed.
        std::set<QString> markers;
        for (const auto& entry : std::filesystem::directory_iterator(votersFolderOf()))
            markers.insert(QString::fromStdString(entry.path().filename().string()));
        if (markers != m_model.markerFiles()) {
            out << "voters folder: program [";
            for (const QString& name : markers)
                out << " " << quoted(name);
            out << " ] model [";
            for (const QString& name : m_model.markerFiles())
                out << " " << quoted(name);
            out << " ]\n";
        }
    }

    void compareWindows(std::ostringstream& out) {
        for (int w = 0; w < kModelWindows; ++w) {
            const auto window = static_cast<Window>(w);
            if (m_controls.windows[w]->isVisible() != m_model.visible(window)) {
                out << windowName(window) << ": program "
                    << shownText(m_controls.windows[w]->isVisible()) << " model "
                    << shownText(m_model.visible(window)) << "\n";
            }
        }
        const Form* active = Form::activeForm();
        const std::optional<Window> expected = m_model.active();
        // Null stands for no active window on both sides, so one pointer comparison covers that
        // case as well.
        const Form* expectedForm =
            expected ? m_controls.windows[static_cast<int>(*expected)] : nullptr;
        if (active != expectedForm) {
            out << "active window: program "
                << (active ? active->objectName().toStdString() : "none") << " model "
                << (expected ? windowName(*expected) : "none") << "\n";
        }
    }

    void compareShown(std::ostringstream& out, QWidget* widget, bool expected) {
        if (shown(widget) != expected) {
            out << widget->objectName().toStdString() << ": program " << shownText(shown(widget))
                << " model " << shownText(expected) << "\n";
        }
    }

    void compareText(std::ostringstream& out, const QString& what, const QString& actual,
                     const QString& expected) {
        if (actual != expected)
            out << what.toStdString() << ": program " << quoted(actual) << " model "
                << quoted(expected) << "\n";
    }

    void compareBallots(std::ostringstream& out) {
        const Controls& c = m_controls;
        for (int post = 0; post < kModelPosts; ++post) {
            compareShown(out, c.ballotPanels[post], m_model.postPanelShown(post));
            for (int slot = 1; slot <= kModelSlots; ++slot) {
                QRadioButton* radio = c.radios[post][slot - 1];
                // Seen whenever its post panel is: only a "#" slot hides its radio button.
                if (radio->isHidden() != m_model.radioHidden(post, slot)) {
                    out << radio->objectName().toStdString() << ": program "
                        << (radio->isHidden() ? "hidden" : "not hidden") << " model "
                        << (m_model.radioHidden(post, slot) ? "hidden" : "not hidden") << "\n";
                }
                compareText(out, radio->objectName(), radio->text(),
                            m_model.radioCaption(post, slot));
                // Checked for each slot, so a second selected button in the same post is found
                // too. When the model says 0, none of the ten may be checked.
                if (radio->isChecked() != (m_model.selected(post) == slot)) {
                    out << radio->objectName().toStdString() << ": program "
                        << (radio->isChecked() ? "selected" : "not selected") << " model "
                        << (m_model.selected(post) == slot ? "selected" : "not selected") << "\n";
                }
            }
        }
        for (int page = 1; page <= 3; ++page)
            compareShown(out, c.forwardButtons[page - 1], m_model.forwardShown(page));
        compareText(out, "VFActivEdit", c.nameField->text(), m_model.nameField());
    }

    void compareSetup(std::ostringstream& out) {
        const Controls& c = m_controls;
        for (int post = 0; post < kModelPosts; ++post) {
            compareText(out, c.titles[post]->objectName(), c.titles[post]->text(),
                        m_model.setupTitle(post));
            compareText(out, c.countFields[post]->objectName(), c.countFields[post]->text(),
                        m_model.countText(post));
            compareShown(out, c.revealedControls[post], m_model.editorRevealed(post));
            compareShown(out, c.createButtons[post], m_model.editorRevealed(post));
            // The model's list decides how many fields to look for. The names are counted from 1
            // and the list from 0, so the text of field n is at n - 1.
            const std::vector<QString>& fields = m_model.editorFields(post);
            for (size_t n = 1; n <= fields.size(); ++n) {
                const QString name = QString(editorFieldPrefix(post)) + QString::number(n);
                QLineEdit* field = editorField(post, static_cast<int>(n));
                if (field == nullptr) {
                    out << name.toStdString() << ": missing from the program\n";
                    continue;
                }
                compareText(out, name, field->text(), fields[n - 1]);
                compareShown(out, field, true);
            }
            // Looks one number past the model's last field. Where the model has three, a fourth in
            // the program is reported; with none in the model, this asks for field 1.
            if (QLineEdit* extra = editorField(post, static_cast<int>(fields.size()) + 1))
                out << extra->objectName().toStdString() << ": the model has no such field\n";
        }
    }

    void compareResults(std::ostringstream& out) {
        const Controls& c = m_controls;
        for (int post = 0; post < kModelPosts; ++post) {
            for (int slot = 1; slot <= kModelSlots; ++slot) {
                QLabel* name = c.resultNames[post][slot - 1];
                QLabel* count = c.resultCounts[post][slot - 1];
                compareText(out, name->objectName(), name->text(), m_model.resultsName(post, slot));
                compareText(out, count->objectName(), count->text(),
                            m_model.resultsCount(post, slot));
                // The name and the count of a row are shown or hidden together, so both are held
                // to the same flag.
                compareShown(out, name, !m_model.resultsRowHidden(post, slot));
                compareShown(out, count, !m_model.resultsRowHidden(post, slot));
            }
        }
    }

    BoxRecorder m_boxes;  // before the session: start-up may show boxes
    // Has to stay above m_controls and m_model. Members are set up in the order of their
    // declaration, and the model's constructor argument is read from this session's folder.
    KioskSession m_session;
    Controls m_controls;
    ElectionModel m_model;
    Sabotage m_sabotage;
};

// ----- Runs, replays and shrinking -----

struct Outcome {
    std::vector<Action> performed;  // up to and including the failing step
    std::string difference;         // empty: the program agreed with the model throughout
    bool failed() const { return !difference.empty(); }
};

// An exception out of a step leaves the difference empty, because the assignment never took place;
// the exception's message then becomes the difference. A difference found earlier is kept.
std::string failureText(const std::string& difference, const std::exception& error) {
    return difference.empty() ? std::string("the driver stopped: ") + error.what() : difference;
}

Outcome randomRun(uint32_t seed, int steps, const Sabotage& sabotage = {}) {
    Outcome outcome;
    try {
        Harness harness(sabotage);
        // The state after start-up is checked before any action. If it differs, the list of steps
        // stays empty, and report() names start-up as the place.
        outcome.difference = harness.compare();
        if (!outcome.difference.empty())
            return outcome;
        Scenario scenario(seed);
        const bool verbose = std::getenv("URNA_MODEL_VERBOSE") != nullptr;
        for (int i = 0; i < steps; ++i) {
            // Recorded before it is carried out, so that a step that throws is still the last one
            // in the list. shrink() and report() both take the last step for the failing one.
            outcome.performed.push_back(scenario.next(harness.model()));
            // Printed before the step runs, so that the output names the step even if the process
            // ends in the middle of it.
            if (verbose)
                std::cout << "step " << i + 1 << ": " << describe(outcome.performed.back()) << "\n";
            outcome.difference = harness.step(outcome.performed.back());
            if (outcome.failed())
                return outcome;
        }
    } catch (const std::exception& error) {
        outcome.difference = failureText(outcome.difference, error);
    }
    return outcome;
}

// Replays the actions that are still possible from a fresh kiosk folder.
Outcome replay(const std::vector<Action>& actions, const Sabotage& sabotage) {
    Outcome outcome;
    try {
        Harness harness(sabotage);
        outcome.difference = harness.compare();
        // Ends at the first failure, so the steps recorded form a sequence whose last step fails,
        // even if that comes earlier than in the longer run.
        for (size_t i = 0; !outcome.failed() && i < actions.size(); ++i) {
            // A skipped action is not recorded either. The result can therefore be shorter than
            // the list that was passed in.
            if (!possible(harness.model(), actions[i]))
                continue;
            outcome.performed.push_back(actions[i]);
            outcome.difference = harness.step(actions[i]);
        }
    } catch (const std::exception& error) {
        outcome.difference = failureText(outcome.difference, error);
    }
    return outcome;
}

// Drops chunks of steps, then single steps, as long as what is left still fails.
Outcome shrink(Outcome failing, const Sabotage& sabotage) {
    using Clock = std::chrono::steady_clock;
    // Shrinking is bounded by time and by the number of replays, since each replay brings up a
    // kiosk of its own. Both limits are tested between replays, so one that is under way still
    // finishes.
    const auto deadline = Clock::now() + std::chrono::seconds(90);
    int replays = 0;
    // Replays the sequence without the given steps. If that still fails, what was actually
    // performed becomes the new best sequence. Any difference counts as failing, so the shortest
    // sequence may end in another difference than the first run did.
    auto tryWithout = [&](size_t begin, size_t count) {
        std::vector<Action> candidate = failing.performed;
        candidate.erase(candidate.begin() + static_cast<ptrdiff_t>(begin),
                        candidate.begin() + static_cast<ptrdiff_t>(begin + count));
        ++replays;
        Outcome outcome = replay(candidate, sabotage);
        if (!outcome.failed())
            return false;
        failing = std::move(outcome);
        return true;
    };
    // Starts with halves: 20 steps are tried in chunks of 10. A pass that drops nothing halves the
    // chunk, to 5, 2 and 1; a pass that drops something is followed by another. After a successful
    // drop the position stays where it is, because the later steps have moved down to it.
    for (size_t chunk = std::max<size_t>(failing.performed.size() / 2, 1); chunk >= 1;) {
        bool dropped = false;
        for (size_t begin = 0; begin + chunk <= failing.performed.size();) {
            // Giving up loses nothing, since the sequence held at this point is the shortest one
            // seen to fail.
            if (Clock::now() > deadline || replays > 2000)
                return failing;
            // The failing step itself stays.
            if (begin + chunk < failing.performed.size() && tryWithout(begin, chunk))
                dropped = true;
            else
                begin += chunk;
        }
        if (chunk == 1 && !dropped)
            break;
        if (!dropped)
            chunk /= 2;
        // Keeps the chunk at no more than half of what is left. If a chunk of 10 brought 20 steps
        // down to 10, the next pass uses 5; a chunk of 10 could then cover only the whole list,
        // which is never dropped.
        chunk = std::min(chunk, std::max<size_t>(failing.performed.size() / 2, 1));
    }
    return failing;
}

std::string report(uint32_t seed, const Outcome& first, const Outcome& shortest) {
    std::ostringstream out;
    out << "seed " << seed << ": the program and the model differ after step "
        << first.performed.size() << " ("
        << (first.performed.empty() ? "start-up" : describe(first.performed.back())) << "):\n"
        << first.difference << "shortest failing sequence found (" << shortest.performed.size()
        << " steps, from a fresh kiosk folder):\n";
    for (size_t i = 0; i < shortest.performed.size(); ++i)
        out << "  " << i + 1 << ". " << describe(shortest.performed[i]) << "\n";
    // The command repeats the first run, not the shortened one. It asks for as many steps as were
    // performed, so the rerun ends at the failing step.
    out << "which ends in:\n"
        << shortest.difference << "rerun: URNA_MODEL_SEED=" << seed
        << " URNA_MODEL_STEPS=" << first.performed.size()
        << " proof_tests --gtest_filter='ModelRunOnDemand.*'";
    return out.str();
}

void runSeed(uint32_t seed, int steps) {
    const Outcome outcome = randomRun(seed, steps);
    if (!outcome.failed())
        return;
    // Shrinking starts only after a failure, so a run that agrees costs no replays. The empty
    // braces stand for no sabotage.
    ADD_FAILURE() << report(seed, outcome, shrink(outcome, {}));
}

// An unset variable and an empty one both count as not given. The text is read as a decimal
// number, and one that does not begin with a number gives 0.
std::optional<long> environmentNumber(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::strtol(value, nullptr, 10);
}

// Several seeds in the normal test run, each its own test so that they can run side by side.
class ModelRun : public ::testing::TestWithParam<uint32_t> {};

// Also sets how long the coverage test runs each seed. The two have to agree, or that test would
// speak about other sessions than the ones driven here.
constexpr int kStepsPerSeed = 1000;

TEST_P(ModelRun, RandomSessionsAgreeWithTheModel) {
    runSeed(GetParam(), kStepsPerSeed);
}

// The end of the range is not included, so the seeds are 1 to 6. The loop in the coverage test
// names the same seeds and has to follow a change here.
INSTANTIATE_TEST_SUITE_P(Seeds, ModelRun, ::testing::Range<uint32_t>(1, 7));

TEST(ModelRunOnDemand, OnDemand) {
    const std::optional<long> seed = environmentNumber("URNA_MODEL_SEED");
    const std::optional<long> steps = environmentNumber("URNA_MODEL_STEPS");
    if (!seed && !steps)
        GTEST_SKIP() << "set URNA_MODEL_SEED and/or URNA_MODEL_STEPS for a longer run";
    // A drawn seed is printed before the run begins, so that the session can be repeated even if
    // the process does not reach its report.
    const auto chosen = static_cast<uint32_t>(seed ? *seed : std::random_device()());
    std::cout << "model run: seed " << chosen << ", " << steps.value_or(20000) << " steps\n";
    runSeed(chosen, static_cast<int>(steps.value_or(20000)));
}

// The check is only worth something if it sees a fault: a kiosk whose tally file vanishes at a
// vote is caught at that vote, and the failure shrinks to the few steps that lead to a stored
// tally file and a vote.
TEST(ModelCheck, ATallyFileLostAtAVoteIsCaughtAndShrunkToItsFewSteps) {
    const Sabotage loseVotes = [](const Action& a, const ElectionModel& m, const KioskDir& dir) {
        if (a.kind != Action::Kind::Vote)
            return;
        const int page = pageOfPost(a.post);
        const std::string path = dir.path("urnacount" + std::to_string(page) + ".ini");
        // Acts only where the model predicts a tally file and the program has one. Before the
        // first store there is nothing to lose, and such a vote passes without a difference.
        if (m.tallyFileBytes(page) && fileExists(path))
            std::filesystem::remove(path);
    };
    // The seed and the length are fixed, so the session is the same each time. After a change to
    // the weights or lists of Scenario, these 400 steps must still contain a vote on a page with a
    // stored tally file.
    const Outcome first = randomRun(1, 400, loseVotes);
    ASSERT_TRUE(first.failed()) << "the planted fault went unseen";
    // Makes sure that the failure is the planted one and not some other difference that came
    // first.
    EXPECT_NE(first.difference.find("urnacount"), std::string::npos) << first.difference;
    const Outcome shortest = shrink(first, loseVotes);
    ASSERT_TRUE(shortest.failed());
    std::string steps;
    for (const Action& a : shortest.performed)
        steps += describe(a) + "\n";
    // Voting image, check-in, a few forward buttons and windows, and the vote.
    EXPECT_LE(shortest.performed.size(), 8u) << steps;
    EXPECT_LT(shortest.performed.size(), first.performed.size()) << steps;
    // Shrinking keeps the failing step, and the fault strikes only at a vote, so the vote has to
    // be the last step.
    EXPECT_EQ(shortest.performed.back().kind, Action::Kind::Vote) << steps;
}

// The seeds of the normal run reach the cases that matter. The actions are chosen from the model
// alone, so the model replays the program's sessions without any window.
TEST(ModelRunCoverage, TheSeedsReachTheCasesThatMatter) {
    std::map<std::string, int> seen;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        // No folder is read or written here; the path only goes into the text of predicted
        // messages.
        ElectionModel m("/voters/");
        Scenario scenario(seed);
        for (int i = 0; i < kStepsPerSeed; ++i) {
            const Action a = scenario.next(m);
            // The state before the action is noted down, because several of the cases below can
            // only be told from what the action changed.
            const size_t markers = m.markerFiles().size();
            const auto tallies = [&] {
                return std::array{m.tallyFileBytes(1), m.tallyFileBytes(2), m.tallyFileBytes(3)};
            };
            const auto talliesBefore = tallies();
            // Has to be read before the action, since closing the main window and starting again
            // leaves only the main window shown.
            const bool ballotOpen = m.visible(Window::VoteForm1) || m.visible(Window::VoteForm2) ||
                                    m.visible(Window::VoteForm3);
            applyToModel(m, a);
            const std::vector<ExpectedBox> boxes = m.takeBoxes();
            // A check-in with neither a box nor a new marker was neither refused nor newly
            // accepted, which leaves the repeated press during a turn.
            if (a.kind == Action::Kind::CheckIn && boxes.empty() &&
                m.markerFiles().size() == markers)
                ++seen["second press for the voter whose turn it is"];
            for (const ExpectedBox& box : boxes) {
                if (box.plain) {
                    ++seen["refused check-in"];
                    // No marker carries the name exactly as typed. With "Иванов Иван.txt" in the
                    // folder, a refused "ИВАНОВ иван" is counted here.
                    if (!m.markerFiles().contains(m.nameField() + ".txt"))
                        ++seen["refused under another letter case"];
                } else if (box.text.startsWith("Cannot create file")) {
                    ++seen["name that forms no marker path"];
                } else if (box.text.startsWith("A component named")) {
                    ++seen["second count step of a post"];
                } else if (box.text.contains("is not a valid integer value")) {
                    ++seen["count that does not convert"];
                }
            }
            if (m.markerFiles().size() > markers)
                ++seen["accepted check-in"];
            // Counted only when the bytes of a tally file changed, so a press of the button that
            // stores nothing does not pass for a vote.
            if (a.kind == Action::Kind::Vote && tallies() != talliesBefore)
                ++seen["counted vote on page " + std::to_string(pageOfPost(a.post))];
            if (a.kind == Action::Kind::CloseMain && ballotOpen)
                ++seen["main window closed with a ballot page open"];
            // Looks at all posts after each step, so a name that stays on a page is counted again
            // and again. Only whether a count is above zero matters in the end.
            for (int post = 0; post < kModelPosts; ++post) {
                for (int slot = 1; slot <= kModelSlots; ++slot) {
                    if (m.radioHidden(post, slot))
                        ++seen["\"#\" slot hidden on a ballot page"];
                    else if (!m.radioCaption(post, slot).isEmpty())
                        ++seen["stored name on a ballot page"];
                    if (m.resultsRowHidden(post, slot))
                        ++seen["\"#\" row hidden on a results page"];
                }
            }
        }
    }
    for (const char* name :
         {"accepted check-in", "refused check-in", "refused under another letter case",
          "name that forms no marker path", "counted vote on page 1", "counted vote on page 2",
          "counted vote on page 3", "second count step of a post", "count that does not convert",
          "second press for the voter whose turn it is",
          "main window closed with a ballot page open", "\"#\" slot hidden on a ballot page",
          "stored name on a ballot page", "\"#\" row hidden on a results page"}) {
        // Looking up a name that was never counted yields 0, so a case that stopped occurring
        // fails here by name. So does a name spelled differently from the one counted above.
        EXPECT_GT(seen[name], 0) << name;
    }
}

}  // namespace
}  // namespace urna::test
