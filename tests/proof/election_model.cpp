/*
 * Predicts in plain data what the windows, message boxes and stored files hold after each step a
 * user takes. The steps go through show and close, which carry the side effects: closing a setup
 * page stores its new lists, closing a ballot page stores its counts, and activating a results
 * page reads both back. The files and voter markers live in members that outlast start, while
 * window and ballot state is rebuilt from them. Expected boxes pile up until takeBoxes collects
 * them.
 */
#include "proof/election_model.h"

#include <map>
#include <stdexcept>

namespace urna::test {
namespace {

// Indexed by the Window value, so the order must follow the enum. Index comes first, and
// closeMainWindow relies on that when it starts at 1.
constexpr std::array<const char*, kModelWindows> kWindowNames{
    "Index",        "OptionsForm1", "VoteForm1", "ResultForm1", "OptionsForm2",
    "OptionsForm3", "VoteForm2",    "VoteForm3", "ResultForm2", "ResultForm3",
};

constexpr std::array<const char*, kModelPosts> kPostNames{
    "Prezident", "MinObr", "Mculture", "Fculture", "Obp", "Kraeved",
};
constexpr std::array<const char*, kModelPosts> kCandidateSections{
    "Prezident", "MinObr", "Mculture", "Fculture", "Obp", "Kraeved",
};
// These tables share the post number as index but not their spelling: post 2 is "Mculture" in the
// candidate file and "MinCulture" in the tally file. Merging them would change the expected bytes.
constexpr std::array<const char*, kModelPosts> kTallySections{
    "Prezident", "MinObr", "MinCulture", "FizCulture", "Obp", "Kraeved",
};
constexpr std::array<const char*, kModelPosts> kFieldPrefixes{
    "Prez", "MinObr", "MinCulture", "Fiz", "Obp", "Kraeved",
};
constexpr std::array<const char*, kModelPosts> kSetupTitles{
    "Президент:",
    "Министр Образования:",
    "Министр Культуры:",
    "Министр Физ-культуры:",
    "Председатель порядка:",
    "Министр краеведения:",
};

constexpr const char* kPrompt = "Фамилия и Имя";
constexpr const char* kCreatedTitle = "Голосование создано...";
constexpr int32_t kMaxCount = 99;

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

// A stored value as a reader gets it: blanks around it dropped, then one pair of matching quotes.
QString asRead(const QString& stored) {
    qsizetype begin = 0;
    qsizetype end = stored.size();
    while (begin < end && isBlank(stored[begin]))
        ++begin;
    while (end > begin && isBlank(stored[end - 1]))
        --end;
    QString value = stored.mid(begin, end - begin);
    // The blanks go first, so blanks inside the quotes survive: ' "Анна " ' is read as 'Анна '.
    // One pair is removed, not nested ones, and a lone quote stays because the size must be at
    // least 2.
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == u'"' || value.front() == u'\'')) {
        value = value.mid(1, value.size() - 2);
    }
    return value;
}

bool sameSection(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

const char* windowName(Window window) {
    return kWindowNames[static_cast<size_t>(window)];
}

Window setupWindow(int page) {
    // Pages are numbered from 1 to 3, and callers must stay in that range because the number less
    // one is the index.
    constexpr std::array<Window, 3> windows{Window::OptionsForm1, Window::OptionsForm2,
                                            Window::OptionsForm3};
    return windows[page - 1];
}

Window ballotWindow(int page) {
    constexpr std::array<Window, 3> windows{Window::VoteForm1, Window::VoteForm2,
                                            Window::VoteForm3};
    return windows[page - 1];
}

Window resultsWindow(int page) {
    constexpr std::array<Window, 3> windows{Window::ResultForm1, Window::ResultForm2,
                                            Window::ResultForm3};
    return windows[page - 1];
}

const char* postName(int post) {
    return kPostNames[post];
}

const char* candidateSectionWritten(int post) {
    return kCandidateSections[post];
}

const char* tallySection(int post) {
    return kTallySections[post];
}

const char* editorFieldPrefix(int post) {
    return kFieldPrefixes[post];
}

// Post 3 has two dashes in its text, so the posts cannot share one string.
QString initialCountText(int post) {
    return post == 3 ? "Кол -- во кандидатов" : "Кол - во кандидатов";
}

std::string cp1251(const QString& text) {
    std::string bytes;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // ASCII keeps its value, and А to я form one run in both encodings: Б is U+0411 and
        // becomes 0xC1. Ё and ё lie outside that run and need bytes of their own. Any other
        // character throws, so a wrong byte cannot slip into the expected file.
        if (u < 0x80)
            bytes += static_cast<char>(u);
        else if (u >= 0x410 && u <= 0x44F)
            bytes += static_cast<char>(0xC0 + (u - 0x410));
        else if (u == 0x401)
            bytes += '\xA8';
        else if (u == 0x451)
            bytes += '\xB8';
        else
            throw std::invalid_argument("the model speaks only ASCII and Russian letters");
    }
    return bytes;
}

QString foldedName(const QString& name) {
    return name.toLower();
}

// A lookup, not a parser: a text that is not listed counts as invalid, so a new input needs its
// entry here first. The entries fix how odd forms are read, such as "$4" as 4, "0x2" as 2 and
// "011" as 11, not octal 9.
std::optional<int32_t> countValue(const QString& text) {
    static const std::map<QString, int32_t> kValues{
        {"0", 0},  {"1", 1},   {"2", 2},   {"3", 3},    {"4", 4},   {"5", 5},
        {"7", 7},  {"10", 10}, {"12", 12}, {"-1", -1},  {"-7", -7}, {"  2", 2},
        {"+3", 3}, {"$4", 4},  {"0x2", 2}, {"011", 11}, {" 1", 1},
    };
    const auto it = kValues.find(text);
    if (it == kValues.end())
        return std::nullopt;
    return it->second;
}

ElectionModel::ElectionModel(std::string votersFolder) : m_votersFolder(std::move(votersFolder)) {
    start();
}

// Leaves the candidate files, tally files and markers alone, so a later call acts as a restart of
// the program: names and counts come back from the files, while unsaved setup lists are dropped.
void ElectionModel::start() {
    m_visible.fill(false);
    m_visible[static_cast<int>(Window::Index)] = true;
    m_active = Window::Index;
    for (int post = 0; post < kModelPosts; ++post) {
        BallotPost& ballot = m_ballot[post];
        const int page = pageOfPost(post);
        const auto& tallies = m_tallyFiles[page - 1];
        for (int slot = 1; slot <= kModelSlots; ++slot) {
            ballot.names[slot - 1] = readCandidate(post, slot).value_or(QString());
            ballot.tallies[slot - 1] = tallies ? (*tallies)[sideOfPost(post)][slot - 1] : 0;
        }
        // Page 1's panels stay hidden until a check-in; the other pages' panels start out shown.
        ballot.panelShown = page != 1;
        ballot.selected = 0;
        ballot.open = false;

        m_setup[post] = SetupPost{initialCountText(post), {}, false, false, std::nullopt};

        ResultsPost& results = m_results[post];
        results.names.fill(QString());
        results.counts.fill(0);
        results.nameLabels.fill("кандидат");
        results.countLabels.fill("голосов");
        results.hidden.fill(false);
    }
    m_forwardShown = {false, true, true};
    m_nameField = kPrompt;
    m_acceptedName.reset();
}

void ElectionModel::checkIn() {
    // An empty optional equals no name, not even an empty one. After the last ballot page has
    // reset both, pressing with an empty field is therefore a new check-in, with the marker
    // ".txt".
    if (m_acceptedName == m_nameField)
        return;  // the voter whose turn it is pressed again
    const QString name = m_nameField;
    const QString fileName = name + ".txt";
    // Such a name cannot become a file name. The box is the sole effect: no marker is added and
    // the ballot stays as it was.
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u':')) {
        m_boxes.push_back(
            {false,
             "Cannot create file \"" + QString::fromStdString(m_votersFolder) + fileName + "\". ",
             true});
        return;
    }
    // Markers are compared in lower case, so "ИВАНОВ" is refused once "Иванов" has checked in. A
    // refusal also closes ballot page 1, which stores its counts, and hides the panel of post 0
    // alone.
    for (const QString& marker : m_markers) {
        if (foldedName(marker) != foldedName(fileName))
            continue;
        m_boxes.push_back({true, "Уважаемый " + name + ", вы уже проголосовали!", false});
        close(Window::VoteForm1);
        m_ballot[0].panelShown = false;
        return;
    }
    // The marker is left at check-in, not at the vote, so a voter who goes away without voting is
    // still refused next time.
    m_markers.insert(fileName);
    m_acceptedName = name;
    for (BallotPost& ballot : m_ballot) {
        ballot.open = true;
        ballot.selected = 0;
    }
    // Posts 4 and 5 are left out here; forward shows their panels when it leads from page 2 to
    // page 3.
    for (const int post : {0, 1, 3, 2})
        m_ballot[post].panelShown = true;
    m_forwardShown[0] = true;
}

void ElectionModel::select(int post, int slot) {
    m_ballot[post].selected = slot;
}

void ElectionModel::vote(int post) {
    BallotPost& ballot = m_ballot[post];
    // Without a selection no count changes, yet the post's ballot still ends and its panel goes.
    // With slot 2 selected, tallies[1] rises by one and the page's file is rewritten at once.
    if (ballot.selected != 0) {
        ++ballot.tallies[ballot.selected - 1];
        storeTallies(pageOfPost(post));
    }
    ballot.selected = 0;
    ballot.panelShown = false;
    ballot.open = false;
}

void ElectionModel::forward(int page) {
    switch (page) {
        case 1:
            close(Window::VoteForm1);
            show(Window::VoteForm2);
            break;
        case 2:
            close(Window::VoteForm2);
            show(Window::VoteForm3);
            for (const int post : {4, 5}) {
                // A post already voted for is no longer open, so coming back to page 3 does not
                // show its panel again.
                if (m_ballot[post].open)
                    m_ballot[post].panelShown = true;
            }
            m_forwardShown[2] = true;
            break;
        default:
            // Leaving page 3 ends the voter's turn. The forward buttons all vanish and return one
            // by one: the first at check-in, the second when VoteForm2 is activated, the third on
            // leaving page 2. VoteForm1 is shown after Index so that it ends up as the active
            // window.
            m_nameField.clear();
            m_acceptedName.reset();
            for (BallotPost& ballot : m_ballot) {
                ballot.panelShown = false;
                ballot.open = false;
                ballot.selected = 0;
            }
            m_forwardShown.fill(false);
            close(Window::VoteForm3);
            show(Window::Index);
            show(Window::VoteForm1);
            break;
    }
}

// The polls stay open in the model's sessions: the results pages the operator opened close with
// the operator's session.
void ElectionModel::votingImage() {
    // Closing the setup pages stores any waiting lists, so this must come before the ballot is
    // shown, or it would appear with the old names.
    for (int page = 1; page <= 3; ++page)
        close(setupWindow(page));
    closeResultsWithTheSession();
    show(Window::VoteForm1);
}

void ElectionModel::closeResultsWithTheSession() {
    for (int page = 1; page <= 3; ++page)
        close(resultsWindow(page));
}

void ElectionModel::closeBox(Window window) {
    close(window);
    // The last setup page's close ends the operator's session.
    const bool setupWindow = window == Window::OptionsForm1 || window == Window::OptionsForm2 ||
                             window == Window::OptionsForm3;
    // Checked after the close above, so the window just closed no longer counts as visible.
    if (setupWindow && !visible(Window::OptionsForm1) && !visible(Window::OptionsForm2) &&
        !visible(Window::OptionsForm3))
        closeResultsWithTheSession();
}

void ElectionModel::activate(Window window) {
    show(window);
}

void ElectionModel::countStep(int post) {
    SetupPost& setup = m_setup[post];
    const std::optional<int32_t> count = countValue(setup.countText);
    if (!count) {
        error("'" + setup.countText + "' is not a valid integer value");
        return;
    }
    if (*count > kMaxCount)
        throw std::logic_error("the model test types small counts only");
    // Fields are added and never removed here, so a second positive count collides at once. After
    // "2" has made two fields, "3" stops at n = 1 with the error and adds none. Zero or a negative
    // count skips the loop and still sets revealed.
    for (int n = 1; n <= *count; ++n) {
        if (static_cast<size_t>(n) <= setup.fields.size()) {
            error(QString("A component named %1%2 already exists")
                      .arg(editorFieldPrefix(post))
                      .arg(n));
            return;
        }
        setup.fields.push_back("none");
    }
    setup.revealed = true;
}

void ElectionModel::createStep(int post) {
    SetupPost& setup = m_setup[post];
    setup.created = true;
    SlotNames names;
    // Missing and empty fields both become "#", the mark that hides a row on the results page.
    // Fields "Анна" and "" give "Анна" followed by "#" in the remaining slots. The list only waits
    // in newList until the setup page closes.
    for (int n = 1; n <= kModelSlots; ++n) {
        names[n - 1] = static_cast<size_t>(n) <= setup.fields.size() ? setup.fields[n - 1] : "";
        if (names[n - 1].isEmpty())
            names[n - 1] = "#";
    }
    setup.newList = names;
}

void ElectionModel::setupBottomButton(int page) {
    switch (page) {
        case 1:
            close(Window::OptionsForm1);
            show(Window::OptionsForm2);
            break;
        case 2:
            close(Window::OptionsForm2);
            show(Window::OptionsForm3);
            break;
        default:
            for (int p = 1; p <= 3; ++p)
                close(setupWindow(p));
            closeResultsWithTheSession();
            break;
    }
}

void ElectionModel::resultsButton(int page) {
    close(resultsWindow(page));
    if (page < 3)
        show(resultsWindow(page + 1));
}

void ElectionModel::closeMainWindow() {
    // Starts at 1 to leave out Index. Windows that are not visible are skipped, so their stores do
    // not run.
    for (int w = 1; w < kModelWindows; ++w) {
        if (m_visible[w])
            close(static_cast<Window>(w));
    }
}

QString ElectionModel::setupTitle(int post) const {
    return m_setup[post].created ? kCreatedTitle : kSetupTitles[post];
}

std::optional<std::string> ElectionModel::candidateFileBytes(int page) const {
    const CandidateFile& file = m_candidateFiles[page - 1];
    if (file.empty())
        return std::nullopt;
    std::string bytes;
    // Sections come in the order in which their posts were first stored, so a right-hand post
    // stored first also stands first in the file. Ident0 holds slot 1.
    for (const CandidateSection& section : file) {
        bytes += "[" + section.name + "]\r\n";
        for (int k = 0; k < kModelSlots; ++k)
            bytes += "Ident" + std::to_string(k) + "=" + cp1251(section.values[k]) + "\r\n";
    }
    return bytes;
}

std::optional<std::string> ElectionModel::tallyFileBytes(int page) const {
    const auto& file = m_tallyFiles[page - 1];
    if (!file)
        return std::nullopt;
    std::string bytes;
    // Unlike the candidate file, this one has both posts as soon as it exists, with side 0 first.
    for (int side = 0; side < 2; ++side) {
        bytes += "[" + std::string(tallySection(postAt(page, side))) + "]\r\n";
        for (int k = 0; k < kModelSlots; ++k)
            bytes += "Ident" + std::to_string(k) + "=" + std::to_string((*file)[side][k]) + "\r\n";
    }
    return bytes;
}

std::set<QString> ElectionModel::markerFiles() const {
    return m_markers;
}

std::vector<ExpectedBox> ElectionModel::takeBoxes() {
    std::vector<ExpectedBox> boxes;
    // The swap empties the queue, so a box is handed out once.
    boxes.swap(m_boxes);
    return boxes;
}

void ElectionModel::show(Window window) {
    m_visible[static_cast<int>(window)] = true;
    // Showing the window that is already active does not activate it again, so a results page
    // keeps the figures it loaded. After close has cleared m_active, showing it does reload them.
    if (m_active == window)
        return;
    m_active = window;
    runActivation(window);
}

// The store step runs whether or not the window is visible, and votingImage and the last setup
// button close all three setup pages on that basis. Clearing m_active lets the next show count as
// an activation.
void ElectionModel::close(Window window) {
    switch (window) {
        case Window::OptionsForm1:
            storeCandidates(1);
            break;
        case Window::OptionsForm2:
            storeCandidates(2);
            break;
        case Window::OptionsForm3:
            storeCandidates(3);
            break;
        case Window::VoteForm1:
            storeTallies(1);
            break;
        case Window::VoteForm2:
            storeTallies(2);
            break;
        case Window::VoteForm3:
            storeTallies(3);
            break;
        default:
            break;
    }
    m_visible[static_cast<int>(window)] = false;
    if (m_active == window)
        m_active.reset();
}

void ElectionModel::runActivation(Window window) {
    switch (window) {
        case Window::VoteForm2:
            m_forwardShown[1] = true;
            break;
        case Window::ResultForm1:
            loadResults(1);
            break;
        case Window::ResultForm2:
            loadResults(2);
            break;
        case Window::ResultForm3:
            loadResults(3);
            break;
        default:
            break;
    }
}

void ElectionModel::storeTallies(int page) {
    // Replaces the file's counts with the ballot's instead of adding to them. Between starts the
    // ballot's counts are the ones that rule, and both posts of the page are written even if one
    // changed.
    m_tallyFiles[page - 1] = std::array<SlotCounts, 2>{m_ballot[postAt(page, 0)].tallies,
                                                       m_ballot[postAt(page, 1)].tallies};
}

// New lists are stored with the ballot page's counts, their posts at zero, and the ballot page
// takes both at once. A list is stored once.
void ElectionModel::storeCandidates(int page) {
    CandidateFile& file = m_candidateFiles[page - 1];
    if (!m_setup[postAt(page, 0)].newList && !m_setup[postAt(page, 1)].newList)
        return;
    // Zeroing comes before storeTallies, or the old votes would be stored under the new names. If
    // just the left post has a new list, its counts go to zero and the right post keeps its own.
    for (int side = 0; side < 2; ++side) {
        const int post = postAt(page, side);
        if (m_setup[post].newList)
            m_ballot[post].tallies.fill(0);
    }
    storeTallies(page);
    for (int side = 0; side < 2; ++side) {
        const int post = postAt(page, side);
        std::optional<SlotNames> list;
        // The swap empties newList, so closing the page again returns early and does not wipe
        // votes cast since.
        list.swap(m_setup[post].newList);
        if (!list)
            continue;
        // The ballot takes the names as a reader would get them, while the file below keeps the
        // text as typed, with its outer blanks and quotes.
        for (int slot = 1; slot <= kModelSlots; ++slot)
            m_ballot[post].names[slot - 1] = asRead((*list)[slot - 1]);
        // The selected slot referred to a name of the old list.
        m_ballot[post].selected = 0;
        bool stored = false;
        for (CandidateSection& section : file) {
            if (sameSection(section.name, candidateSectionWritten(post))) {
                section.values = *list;
                stored = true;
                break;
            }
        }
        if (!stored)
            file.push_back({candidateSectionWritten(post), *list});
    }
}

void ElectionModel::loadResults(int page) {
    const auto& tallies = m_tallyFiles[page - 1];
    for (int side = 0; side < 2; ++side) {
        const int post = postAt(page, side);
        ResultsPost& results = m_results[post];
        for (int slot = 1; slot <= kModelSlots; ++slot) {
            // Without a stored section the page keeps the names it had, which are empty after
            // start. The counts differ: they fall back to zero.
            if (const std::optional<QString> name = readCandidate(post, slot))
                results.names[slot - 1] = *name;
            // A missing tally file, section or key is zero votes.
            results.counts[slot - 1] = tallies ? (*tallies)[side][slot - 1] : 0;
        }
    }
    for (int side = 0; side < 2; ++side) {
        const int post = postAt(page, side);
        ResultsPost& results = m_results[post];
        for (int slot = 1; slot <= kModelSlots; ++slot) {
            results.nameLabels[slot - 1] = results.names[slot - 1];
            results.countLabels[slot - 1] = QString::number(results.counts[slot - 1]);
            // Only "#" hides a row; an empty name leaves it shown with a blank label.
            results.hidden[slot - 1] = results.names[slot - 1] == "#";
        }
    }
}

std::optional<QString> ElectionModel::readCandidate(int post, int slot) const {
    for (const CandidateSection& section : m_candidateFiles[pageOfPost(post) - 1]) {
        if (sameSection(section.name, candidateSectionWritten(post)))
            return asRead(section.values[slot - 1]);
    }
    return std::nullopt;
}

void ElectionModel::error(const QString& message) {
    // A full stop is added when the last character's code is above that of '.', as for a letter:
    // "value" becomes "value.". A message that ends in '.', ')' or '!' stays as it is, and so does
    // an empty one.
    const bool dot = !message.isEmpty() && message.back().unicode() > u'.';
    m_boxes.push_back({false, dot ? message + "." : message, false});
}

}  // namespace urna::test
