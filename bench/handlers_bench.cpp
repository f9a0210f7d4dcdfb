// The handlers a voter and an operator wait for, in kiosk folders of 10 and 10,000 voter markers;
// the check-in also at 100,000 and 1,000,000, and the first check-in of a run on its own.
// Each call is timed on its own, from the click until the loop has done what the call left for it
// (hiding, repainting), and the benchmark reports the median, the 95th percentile and the maximum
// of the calls. Whatever the next call needs (the page shown again, a fresh name typed) happens
// outside the timed part, and every call is checked for having done its work.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/codec.h"
#include "bench_server.h"
#include "folder_store/folder_case_index.h"
#include "folder_store/folder_election.h"
#include "folder_store/page_files.h"
#include "folder_store/paths.h"
#include "folder_store/voter_markers.h"
#include "kiosk_data.h"
#include "results/results_page.h"
#include "server_store/server_election.h"
#include "setup/options1.h"
#include "shell/kiosk.h"
#include "shell/startup.h"
#include "support/kiosk_dir.h"
#include "support/run_program.h"
#include "ui/look.h"
#include "ui/main_window.h"
#include "ui/message_boxes.h"
#include "ui/text.h"
#include "voting/ballot_page.h"
#include "voting/zorvi1.h"
#include "voting/zorvi3.h"

namespace urna {
namespace {

using Clock = std::chrono::steady_clock;

// The benchmarks leave the marker count as they found it.
const bench::ElectionKiosk& folderWith(int markers) {
    static std::set<int> synced;
    const bench::ElectionKiosk& folder = bench::electionKiosk(markers);
    if (synced.insert(markers).second)
        ::sync();  // the first durable commit is not to carry the preparation's writes
    return folder;
}

// Names no prepared folder holds, a new one for every check-in of the run.
std::string freshVoterName() {
    static int next = 10000000;
    return bench::voterName(next++);
}

long long monotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

bool isMarker(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 7;
}

// What the loop has left to do after a step outside the timed part.
void settle() {
    QCoreApplication::processEvents();
}

void click(QWidget* widget, QPoint at = {-1, -1}) {
    if (at.x() < 0)
        at = widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// The title-bar close box.
void closeBox(QWidget* window) {
    QCloseEvent event;
    QApplication::sendEvent(window, &event);
}

// Every message box, answered at once and kept for checking.
class Boxes {
public:
    Boxes() {
        setBoxObserver([this](const BoxRecord& box) { m_texts.push_back(box.text); });
    }
    ~Boxes() { setBoxObserver({}); }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;

    // The boxes shown since the last call.
    std::vector<QString> take() { return std::exchange(m_texts, {}); }

private:
    std::vector<QString> m_texts;
};

// The running kiosk in a folder of the benchmark's marker count, or on the benchmarks' server
// (then in a folder of 10 markers, which it does not read), over a network of the given round trip
// when there is one.
class Session {
public:
    explicit Session(benchmark::State& state, bool onServer = false,
                     std::chrono::milliseconds roundTrip = {})
        : m_folder(folderWith(onServer ? 10 : static_cast<int>(state.range(0)))),
          m_kiosk(onServer ? std::unique_ptr<ElectionStore>(
                                 roundTrip.count() > 0 ? bench::benchServer().kiosk(roundTrip)
                                                       : bench::benchServer().kiosk())
                           : std::make_unique<FolderElection>(m_folder.exePath())) {
        m_kiosk.run();
        settle();
    }

    Kiosk& kiosk() { return m_kiosk; }
    const std::string& exePath() const { return m_folder.exePath(); }
    QWidget* control(Form& window, const char* name) const {
        return window.findComponent(utf8(name));
    }
    std::vector<QString> boxes() { return m_boxes.take(); }

private:
    Boxes m_boxes;  // before the windows: their creation may show boxes too
    const bench::ElectionKiosk& m_folder;
    Kiosk m_kiosk;
};

// The times of the calls of one benchmark run: each from the click until the repaint after it is
// done, and until the click's handler returned (the server's answer taken and the windows changed,
// not yet painted).
class CallTimes {
public:
    template <class Handler>
    void time(benchmark::State& state, Handler&& handler) {
        const auto start = Clock::now();
        handler();
        const auto handled = Clock::now();
        QCoreApplication::processEvents();
        const std::chrono::duration<double> took = Clock::now() - start;
        state.SetIterationTime(took.count());
        m_painted.push_back(took.count() * 1e3);
        m_handled.push_back(std::chrono::duration<double, std::milli>(handled - start).count());
    }

    // The CSV output takes only the counters that every benchmark of the program reports, so all
    // of them are set, also for a run that ended in an error: build_ms and index_bytes_per_name
    // are the first check-in's, 0 elsewhere.
    void report(benchmark::State& state) {
        std::sort(m_painted.begin(), m_painted.end());
        std::sort(m_handled.begin(), m_handled.end());
        state.counters["median_ms"] = quantile(m_painted, 0.5);
        state.counters["p95_ms"] = quantile(m_painted, 0.95);
        state.counters["max_ms"] = quantile(m_painted, 1.0);
        state.counters["handler_median_ms"] = quantile(m_handled, 0.5);
        state.counters["handler_p95_ms"] = quantile(m_handled, 0.95);
        state.counters["build_ms"] = 0;
        state.counters["index_bytes_per_name"] = 0;
    }

private:
    static double quantile(const std::vector<double>& sorted, double q) {
        if (sorted.empty())
            return 0;
        const double place = q * static_cast<double>(sorted.size() - 1);
        const auto below = static_cast<size_t>(place);
        const size_t above = std::min(below + 1, sorted.size() - 1);
        return sorted[below] +
               (sorted[above] - sorted[below]) * (place - static_cast<double>(below));
    }

    std::vector<double> m_painted;
    std::vector<double> m_handled;
};

// Ends the run with an error unless ok; the loop stops when it returns false.
bool expect(benchmark::State& state, bool ok, const char* what) {
    if (!ok)
        state.SkipWithError(what);
    return ok;
}

bool noBoxes(benchmark::State& state, Session& session) {
    const std::vector<QString> boxes = session.boxes();
    if (boxes.empty())
        return true;
    const std::string text = "unexpected box: " + boxes.front().toStdString();
    state.SkipWithError(text.c_str());
    return false;
}

// A name typed in and OK pressed, outside the timed part: the first check-in of a run reads the
// voters folder into an index, the later ones are what a voter waits for. Its marker goes again.
void checkInUntimed(Session& session, QWidget* button) {
    const std::string name = freshVoterName();
    session.kiosk().VoteForm1->nameField()->setText(utf8(name));
    click(button);
    settle();
    ::unlink(markerPath(session.exePath(), name)->c_str());
}

// The ballot as the next-voter reset leaves it: post panels and "Далее" hidden, so that the
// check-in has them to show (and repaint).
void hideBallot(Session& session) {
    for (const ElectionPage page : {ElectionPage::Page1, ElectionPage::Page2}) {
        BallotPage& ballot = session.kiosk().ballotPage(page);
        for (const Side side : kSides)
            ballot.postPanel(side)->hide();
    }
    session.kiosk().VoteForm1->forwardButton()->hide();
    settle();
}

bool ballotOpen(Session& session) {
    TVoteForm1& page = *session.kiosk().VoteForm1;
    return page.postPanel(Side::Left)->isVisible() && page.postPanel(Side::Right)->isVisible() &&
           page.forwardButton()->isVisible();
}

// A new voter's name typed, then OK timed: on the folder its case variants are searched for and
// the marker is written and synced with its folder, on the server one statement inserts the folded
// name; then the ballot opens. startingFirst, when given, is timed with it, just before the click.
bool timedCheckIn(benchmark::State& state, Session& session, CallTimes& times,
                  bool onServer = false, const std::function<void()>& startingFirst = {}) {
    TVoteForm1& page = *session.kiosk().VoteForm1;
    QWidget* button = session.control(page, "VFActivEditBtn");
    // On the server the voter before ends the ballot as "Закончить голосование" does, so that the
    // check-in timed is the usual one, not one that ends an open ballot as well.
    if (onServer)
        session.kiosk().VoteForm3->nextVoterReset();
    else
        hideBallot(session);
    const std::string name = freshVoterName();
    page.nameField()->setText(utf8(name));
    settle();
    times.time(state, [&] {
        if (startingFirst)
            startingFirst();
        click(button);
    });
    const std::string marker = *markerPath(session.exePath(), name);
    const bool written = onServer || isMarker(marker);
    ::unlink(marker.c_str());
    return noBoxes(state, session) && expect(state, written, "no marker written") &&
           expect(state, ballotOpen(session), "the ballot did not open");
}

void checkInNew(benchmark::State& state, bool onServer, std::chrono::milliseconds roundTrip = {}) {
    Session session(state, onServer, roundTrip);
    TVoteForm1& page = *session.kiosk().VoteForm1;
    page.Show();
    checkInUntimed(session, session.control(page, "VFActivEditBtn"));
    CallTimes times;
    if (!noBoxes(state, session))
        return;
    for (auto _ : state) {
        if (!timedCheckIn(state, session, times, onServer))
            break;
    }
    times.report(state);
}

// Start-up as the program does it, in a process whose case index knows nothing of the folder: the
// voters folder is moved away and back, which the index takes as a new folder to read.
void startAfresh(const std::string& exePath) {
    std::string folder = votersFolder(exePath);
    folder.pop_back();
    if (::rename(folder.c_str(), (folder + ".away").c_str()) != 0 ||
        ::rename((folder + ".away").c_str(), folder.c_str()) != 0)
        std::abort();
}

// The first check-in of a run, a new voter's name, once the voters folder has been read on the
// worker thread that start-up leaves it to (a voter takes longer to type a name than that read at
// 10,000 markers). Reported beside it: how long that read took, and what the index holds.
void firstCheckIn(benchmark::State& state, bool waitForTheIndex) {
    CallTimes times;
    std::vector<double> buildMs;
    FolderIndexSize size;
    for (auto _ : state) {
        state.PauseTiming();
        startAfresh(folderWith(static_cast<int>(state.range(0))).exePath());
        Session session(state);
        TVoteForm1& page = *session.kiosk().VoteForm1;
        page.Show();
        settle();
        // As start-up does at its first idle moment; a voter at once waits for that too.
        const auto prepare = [&session] { prepareForTheFirstVoter(session.kiosk()); };
        if (waitForTheIndex) {
            const auto prepared = Clock::now();
            prepare();
            while (folderIndexBeingBuilt())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            buildMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - prepared).count());
        }
        state.ResumeTiming();
        if (!timedCheckIn(state, session, times, false,
                          waitForTheIndex ? std::function<void()>() : prepare))
            break;
        size = folderIndexSize();
    }
    times.report(state);
    if (!buildMs.empty()) {
        std::sort(buildMs.begin(), buildMs.end());
        state.counters["build_ms"] = buildMs[buildMs.size() / 2];
    }
    if (size.names > 0)
        state.counters["index_bytes_per_name"] =
            static_cast<double>(size.bytes) / static_cast<double>(size.names);
}

void BM_FirstCheckIn(benchmark::State& state) {
    firstCheckIn(state, true);
}

// The same first check-in the moment the main window is up, before the worker has read the
// folder: a voter this quick waits for the rest of that read.
void BM_FirstCheckInAtOnce(benchmark::State& state) {
    firstCheckIn(state, false);
}

void BM_CheckInNew(benchmark::State& state) {
    checkInNew(state, false);
}

void BM_ServerCheckInNew(benchmark::State& state) {
    checkInNew(state, true);
}

// The round trip of the network, in ms, is the benchmark's argument.
std::chrono::milliseconds roundTripOf(const benchmark::State& state) {
    return std::chrono::milliseconds(state.range(0));
}

void BM_ServerCheckInNewOverNetwork(benchmark::State& state) {
    checkInNew(state, true, roundTripOf(state));
}

// A name that has checked in before, spelt exactly so: the box, then page 1 closes and stores its
// tallies durably.
void BM_CheckInRefused(benchmark::State& state) {
    Session session(state);
    TVoteForm1& page = *session.kiosk().VoteForm1;
    page.Show();
    QWidget* button = session.control(page, "VFActivEditBtn");
    checkInUntimed(session, button);
    const QString repeated = utf8(bench::voterName(static_cast<int>(state.range(0)) / 2));
    CallTimes times;
    if (!noBoxes(state, session))
        return;
    for (auto _ : state) {
        if (!page.isVisible())
            page.Show();
        page.nameField()->setText(repeated);
        settle();
        times.time(state, [&] { click(button); });
        const std::vector<QString> boxes = session.boxes();
        if (!expect(state, boxes.size() == 1 && boxes[0].endsWith("вы уже проголосовали!"),
                    "no refusal box") ||
            !expect(state, !page.isVisible(), "page 1 stayed open"))
            break;
    }
    times.report(state);
}

// "Проголосовать" pressed with a candidate selected: on the folder the tally is raised and the
// page's tally file stored durably before the panel goes; on the server one vote's row is added.
void vote(benchmark::State& state, bool onServer, std::chrono::milliseconds roundTrip = {}) {
    Session session(state, onServer, roundTrip);
    TVoteForm1& page = *session.kiosk().VoteForm1;
    page.Show();
    QWidget* checkInButton = session.control(page, "VFActivEditBtn");
    checkInUntimed(session, checkInButton);
    const PostInfo& post = postInfo(PostId::Prezident);
    auto* radio =
        qobject_cast<QRadioButton*>(page.findComponent(utf8(slotName(post.ballotRadioPrefix, 1))));
    QWidget* voteButton = session.control(page, post.ballotVoteButton);
    QWidget* panel = page.postPanel(Side::Left);
    CallTimes times;
    if (!noBoxes(state, session) || !expect(state, panel->isVisible(), "no ballot after check-in"))
        return;
    bool first = true;
    for (auto _ : state) {
        // The server's ballot votes once a post: each vote there is a new voter's.
        if (onServer && !first)
            checkInUntimed(session, checkInButton);
        first = false;
        if (!panel->isVisible()) {
            panel->show();
            settle();
        }
        const int32_t before = page.tallies()[0][0];
        // The choice is the style's own handler and asks no store: the vote is the press.
        click(radio, {6, radio->height() / 2});  // the indicator: the caption may be short
        settle();
        times.time(state, [&] { click(voteButton); });
        // The server's count is the server's: the page keeps none of its own.
        if (!noBoxes(state, session) ||
            !expect(state, onServer || page.tallies()[0][0] == before + 1,
                    "the vote was not counted") ||
            !expect(state, !panel->isVisible(), "the panel stayed"))
            break;
    }
    times.report(state);
}

void BM_Vote(benchmark::State& state) {
    vote(state, false);
}

void BM_ServerVote(benchmark::State& state) {
    vote(state, true);
}

void BM_ServerVoteOverNetwork(benchmark::State& state) {
    vote(state, true, roundTripOf(state));
}

// Ballot page 1's close box: its 20 tallies are stored in one durable commit.
void BM_BallotPageClose(benchmark::State& state) {
    Session session(state);
    TVoteForm1& page = *session.kiosk().VoteForm1;
    CallTimes times;
    for (auto _ : state) {
        if (!page.isVisible()) {
            page.Show();
            settle();
        }
        times.time(state, [&] { closeBox(&page); });
        if (!noBoxes(state, session) || !expect(state, !page.isVisible(), "the page stayed open"))
            break;
    }
    times.report(state);
}

// Results page 1 shown: its activation reads the 20 names and the 20 counts of the page, from the
// folder's two files or in one statement from the server.
void resultsActivation(benchmark::State& state, bool onServer,
                       std::chrono::milliseconds roundTrip = {}) {
    Session session(state, onServer, roundTrip);
    ResultsPage& page = session.kiosk().resultsPage(ElectionPage::Page1);
    const std::string first =
        onServer ? bench::benchServerCandidateName(1) : bench::candidateName(PostId::Prezident, 1);
    CallTimes times;
    for (auto _ : state) {
        if (page.isVisible()) {
            page.Hide();
            settle();
        }
        times.time(state, [&] { page.Show(); });
        if (!noBoxes(state, session) ||
            !expect(state, page.candidates()[0][0] == first, "the names were not read"))
            break;
    }
    times.report(state);
}

void BM_ResultsActivation(benchmark::State& state) {
    resultsActivation(state, false);
}

void BM_ServerResultsActivation(benchmark::State& state) {
    resultsActivation(state, true);
}

void BM_ServerResultsActivationOverNetwork(benchmark::State& state) {
    resultsActivation(state, true, roundTripOf(state));
}

// The main window's results image after the close, clicked by anyone: the polls' state and results
// page 1 in one statement from the server, the page shown on them. The polls close for the run
// alone: the other rows check in.
void resultsClickAfterTheClose(benchmark::State& state, std::chrono::milliseconds roundTrip = {}) {
    auto polls = bench::benchServer().kiosk();
    polls->signInOperator("bench_operator", "bench-operator");
    polls->setPollsClosed(true);
    {
        Session session(state, true, roundTrip);
        ResultsPage& page = session.kiosk().resultsPage(ElectionPage::Page1);
        QWidget* image = session.control(*session.kiosk().Index, "InResultPic");
        CallTimes times;
        for (auto _ : state) {
            if (page.isVisible()) {
                page.Hide();
                session.kiosk().Index->Show();
                settle();
            }
            times.time(state, [&] { click(image); });
            if (!noBoxes(state, session) || !expect(state, page.isVisible(), "no page shown") ||
                !expect(state, page.candidates()[0][0] == bench::benchServerCandidateName(1),
                        "the names were not read"))
                break;
        }
        times.report(state);
    }
    polls->setPollsClosed(false);
}

void BM_ServerResultsClick(benchmark::State& state) {
    resultsClickAfterTheClose(state);
}

void BM_ServerResultsClickOverNetwork(benchmark::State& state) {
    resultsClickAfterTheClose(state, roundTripOf(state));
}

// Setup page 1's close box once both lists have been created: the candidate file is stored.
// Every close stores, as a close stores only the lists created since the last one.
void BM_SetupPageClose(benchmark::State& state) {
    Session session(state);
    TOptionsForm1& page = *session.kiosk().OptionsForm1;
    page.Show();
    for (const Side side : kSides) {
        const PostId id = postAt(ElectionPage::Page1, side);
        const PostInfo& post = postInfo(id);
        auto* count = qobject_cast<QLineEdit*>(session.control(page, post.setupCountEdit));
        count->setText(QString::number(bench::candidateCount(id)));
        click(session.control(page, post.setupCountButton));
        for (int slot = 1; slot <= bench::candidateCount(id); ++slot) {
            auto* field = qobject_cast<QLineEdit*>(
                page.findComponent(utf8(slotName(post.setupFieldPrefix, slot))));
            if (field != nullptr)
                field->setText(toQt(bench::candidateName(id, slot)));
        }
        click(session.control(page, post.setupCreateButton));
    }
    settle();
    CallTimes times;
    if (!noBoxes(state, session))
        return;
    for (auto _ : state) {
        if (!page.isVisible()) {
            page.Show();
            settle();
        }
        for (const Side side : kSides)
            click(session.control(page,
                                  postInfo(postAt(ElectionPage::Page1, side)).setupCreateButton));
        times.time(state, [&] { closeBox(&page); });
        if (!noBoxes(state, session) || !expect(state, !page.isVisible(), "the page stayed open"))
            break;
    }
    if (state.error_occurred())
        return;
    PageCandidates stored;
    readPageCandidates(session.exePath(), ElectionPage::Page1, stored);
    for (const Side side : kSides) {
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            if (stored[sideIndex(side)][slot - 1] !=
                bench::candidateName(postAt(ElectionPage::Page1, side), slot)) {
                state.SkipWithError("the candidate file does not hold the lists");
                return;
            }
        }
    }
    times.report(state);
}

#define CHECK_IN(function)                                                                      \
    BENCHMARK(function)->Arg(10)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit( \
        benchmark::kMillisecond)
CHECK_IN(BM_CheckInNew);
CHECK_IN(BM_CheckInRefused);
CHECK_IN(BM_FirstCheckIn)->Iterations(15);
CHECK_IN(BM_FirstCheckInAtOnce)->Iterations(5);
#undef CHECK_IN

// One of the eight kiosks below, as its own process: the real windows on the server, voters
// checking in and voting on all six posts, from the agreed moment on (so that the eight start
// together). Prints the moment it is done, in CLOCK_MONOTONIC nanoseconds.
int runKioskVoters(const char* conninfo, int voters, long long startNs) {
    Kiosk kiosk(std::make_unique<server::ServerElection>(conninfo));
    kiosk.run();
    Boxes boxes;
    TVoteForm1& first = *kiosk.VoteForm1;
    first.Show();
    settle();
    while (monotonicNs() < startNs)
        ::usleep(1000);
    for (int n = 0; n < voters; ++n) {
        first.nameField()->setText(
            utf8("Избиратель " + std::to_string(::getpid()) + "-" + std::to_string(n)));
        click(first.findComponent("VFActivEditBtn"));
        for (const ElectionPage number : kPages) {
            BallotPage& page = kiosk.ballotPage(number);
            for (const Side side : kSides) {
                const PostInfo& post = postInfo(postAt(number, side));
                auto* radio = page.findComponent(utf8(slotName(post.ballotRadioPrefix, 1 + n % 4)));
                click(radio, {6, radio->height() / 2});
                click(page.findComponent(utf8(post.ballotVoteButton)));
                if (page.postPanel(side)->isVisible() || !boxes.take().empty()) {
                    std::fprintf(stderr, "the vote of voter %d was not counted\n", n);
                    return 1;
                }
            }
            click(page.forwardButton());
        }
    }
    std::printf("%lld\n", monotonicNs());
    return 0;
}

// Eight kiosks, each its real windows in a process of its own and its own login, voting together
// on the server: the items per second are voters per second over the eight.
void eightKioskWindows(benchmark::State& state, int voters, std::chrono::milliseconds roundTrip) {
    constexpr int kKiosks = bench::BenchServer::kOwnKioskLogins;
    std::vector<std::string> conninfos;
    for (int login = 1; login <= kKiosks; ++login) {
        conninfos.push_back(roundTrip.count() > 0
                                ? bench::benchServer().kioskConninfo(roundTrip, login)
                                : bench::benchServer().kioskConninfo(login));
    }
    for (auto _ : state) {
        const long long startNs = monotonicNs() + 2'000'000'000LL;
        std::vector<test::ProgramRun> runs(kKiosks);
        std::vector<std::thread> kiosks;
        for (int k = 0; k < kKiosks; ++k) {
            kiosks.emplace_back([&, k] {
                runs[k] = test::runProgram({"/proc/self/exe", "--kiosk-voters", conninfos[k],
                                            std::to_string(voters), std::to_string(startNs)});
            });
        }
        long long endNs = startNs;
        for (std::thread& kiosk : kiosks)
            kiosk.join();
        for (const test::ProgramRun& run : runs) {
            if (run.exitCode != 0) {
                state.SkipWithError(("a kiosk failed: " + run.err).c_str());
                return;
            }
            endNs = std::max(endNs, std::stoll(run.out));
        }
        state.SetIterationTime(static_cast<double>(endNs - startNs) * 1e-9);
    }
    state.SetItemsProcessed(state.iterations() * kKiosks * voters);
}

// The argument: the voters of each kiosk.
void BM_ServerEightKioskWindows(benchmark::State& state) {
    eightKioskWindows(state, static_cast<int>(state.range(0)), {});
}

// The argument: the network's round trip; 20 voters at each kiosk.
void BM_ServerEightKioskWindowsOverNetwork(benchmark::State& state) {
    eightKioskWindows(state, 20, roundTripOf(state));
}

#define HANDLER(function) \
    BENCHMARK(function)->Arg(10)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)
HANDLER(BM_Vote);
HANDLER(BM_BallotPageClose);
HANDLER(BM_ResultsActivation);
HANDLER(BM_SetupPageClose);
#undef HANDLER
// The same handlers of a kiosk on the server: the folder rows above are the comparison.
#define SERVER_HANDLER(function) BENCHMARK(function)->UseManualTime()->Unit(benchmark::kMillisecond)
SERVER_HANDLER(BM_ServerCheckInNew);
SERVER_HANDLER(BM_ServerVote);
SERVER_HANDLER(BM_ServerResultsActivation);
SERVER_HANDLER(BM_ServerResultsClick);
#undef SERVER_HANDLER
// And over a network with a round trip of 10 ms: each should take one round trip, and little more.
#define OVER_NETWORK(function) \
    BENCHMARK(function)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)
OVER_NETWORK(BM_ServerCheckInNewOverNetwork);
OVER_NETWORK(BM_ServerVoteOverNetwork);
OVER_NETWORK(BM_ServerResultsActivationOverNetwork);
OVER_NETWORK(BM_ServerResultsClickOverNetwork);
#undef OVER_NETWORK
// Last: they report no counters of the handlers' (the CSV output wants those in the first run).
BENCHMARK(BM_ServerEightKioskWindows)
    ->Arg(100)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerEightKioskWindowsOverNetwork)
    ->Arg(10)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace urna

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    urna::registerFontSubstitutes();
    if (argc == 5 && std::string(argv[1]) == "--kiosk-voters")
        return urna::runKioskVoters(argv[2], std::stoi(argv[3]), std::stoll(argv[4]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
