// The kiosk's start-up against bare Qt Widgets programs: each is started many times, in turn, from
// process start until its main window has been shown and its event loop is idle. The kiosk starts
// in folders holding the six data files and 0, 10,000, 100,000 and 1,000,000 voter markers. The
// anchors are an empty window (which loads no font before it ends), the same window with one text
// label (the fonts' share), and ten empty windows created hidden with one shown (the windows'
// share without their controls).
//
// Reported per program: the median time to the first idle moment (the benchmark's time), its 95th
// percentile and maximum, the median time until the process has ended, and the median peak
// resident set. URNA_STARTUP_RUNS sets the runs per program (25).
//
// The first check-in of a run is timed here too, in a kiosk process of its own each time, so that
// nothing the process has done before (no earlier check-in, no earlier kiosk) has warmed it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "folder_store/voter_markers.h"
#include "kiosk_data.h"

extern char** environ;

namespace urna {
namespace {

constexpr int kMarkerCounts[] = {0, 10000, 100000, 1000000};
constexpr int kWarmUpRuns = 2;  // fill the page cache; not counted

struct Run {
    double idleMs = 0;
    double exitMs = 0;
    double peakRssKib = 0;
};

struct Figures {
    std::vector<Run> runs;
    std::string error;
};

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::string besideThisProgram(const char* name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

struct Ended {
    std::string printed;  // its standard output
    long long startedNs = 0;
    long long endedNs = 0;
    double peakRssKib = 0;
};

// Starts the program, reads what it prints, and reaps it with its resource usage.
Ended runToEnd(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const long long started = monotonicNs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(spawned));
    }
    std::string printed;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        printed.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const long long ended = monotonicNs();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " did not end normally");
    return {printed, started, ended, static_cast<double>(usage.ru_maxrss)};
}

// Starts the program and reads the idle moment it prints.
Run startOnce(const std::vector<std::string>& args) {
    const Ended run = runToEnd(args);
    const long long idle = std::atoll(run.printed.c_str());
    if (idle < run.startedNs || idle > run.endedNs)
        throw std::runtime_error(args[0] + " reported no idle moment");
    return {(idle - run.startedNs) / 1e6, (run.endedNs - run.startedNs) / 1e6, run.peakRssKib};
}

int runsPerProgram() {
    const char* text = std::getenv("URNA_STARTUP_RUNS");
    const int runs = text != nullptr ? std::atoi(text) : 25;
    return std::max(runs, 1);
}

// The programs started, by the name their benchmark reports them under.
struct Program {
    std::string name;
    std::vector<std::string> args;
};

std::string kioskName(int markers) {
    return "kiosk/" + std::to_string(markers);
}

std::vector<Program> programs() {
    const std::string bare = besideThisProgram("bare_window");
    std::vector<Program> list{{"bare", {bare, "--report-idle"}},
                              {"label", {bare, "--with-label", "--report-idle"}},
                              {"tenWindows", {bare, "--ten-windows", "--report-idle"}}};
    for (const int markers : kMarkerCounts) {
        std::string folder = bench::electionKiosk(markers).folder();
        folder.pop_back();
        list.push_back(
            {kioskName(markers), {besideThisProgram("kiosk_startup"), folder, "--report-idle"}});
    }
    return list;
}

// The programs' runs alternate, so that whatever else the machine does falls on all alike.
const std::map<std::string, Figures>& figures() {
    static std::optional<std::map<std::string, Figures>> measured;
    if (measured)
        return *measured;
    measured.emplace();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);  // no display needed, and none to wait for
    std::vector<Program> list;
    try {
        list = programs();
        const int runs = runsPerProgram();
        for (int i = 0; i < kWarmUpRuns + runs; ++i) {
            for (const Program& program : list) {
                const Run run = startOnce(program.args);
                if (i >= kWarmUpRuns)
                    (*measured)[program.name].runs.push_back(run);
            }
        }
    } catch (const std::exception& e) {
        for (const Program& program : list)
            (*measured)[program.name].error = e.what();
        (*measured)["bare"].error = e.what();
    }
    return *measured;
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<size_t>(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

void report(benchmark::State& state, const Figures& f) {
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        for (auto _ : state) {
        }
        return;
    }
    std::vector<double> idle;
    std::vector<double> exit;
    std::vector<double> rss;
    for (const Run& run : f.runs) {
        idle.push_back(run.idleMs);
        exit.push_back(run.exitMs);
        rss.push_back(run.peakRssKib);
    }
    for (auto _ : state)
        state.SetIterationTime(quantile(idle, 0.5) / 1e3);
    state.counters["median_ms"] = quantile(idle, 0.5);
    state.counters["p95_ms"] = quantile(idle, 0.95);
    state.counters["max_ms"] = quantile(idle, 1.0);
    state.counters["exit_ms"] = quantile(exit, 0.5);
    state.counters["peak_rss_kib"] = quantile(rss, 0.5);
    state.counters["runs"] = static_cast<double>(f.runs.size());
}

// The first check-in of a kiosk process each time, a new voter's name, from the press of OK until
// the ballot is painted (see kiosk_startup). The marker it writes is removed again.
Figures firstCheckIns(int markers) {
    static int nextVoter = 20000000;
    const bench::ElectionKiosk& kiosk = bench::electionKiosk(markers);
    std::string folder = kiosk.folder();
    folder.pop_back();
    Figures figures;
    try {
        for (int i = 0; i < kWarmUpRuns + runsPerProgram(); ++i) {
            const std::string name = bench::voterName(nextVoter++);
            const auto marker = markerPath(kiosk.exePath(), name);
            Ended run;
            try {
                run = runToEnd(
                    {besideThisProgram("kiosk_startup"), folder, "--first-check-in", name});
            } catch (...) {
                ::unlink(marker->c_str());
                throw;
            }
            ::unlink(marker->c_str());
            if (i >= kWarmUpRuns)
                figures.runs.push_back({std::atof(run.printed.c_str()), 0, run.peakRssKib});
        }
    } catch (const std::exception& e) {
        figures.error = e.what();
    }
    return figures;
}

const Figures& figuresOf(const std::string& name) {
    static const Figures missing{{}, "not measured"};
    const auto& all = figures();
    const auto it = all.find(name);
    return it != all.end() ? it->second : missing;
}

void BM_StartUpBareWindow(benchmark::State& state) {
    report(state, figuresOf("bare"));
}

void BM_StartUpBareWindowWithLabel(benchmark::State& state) {
    report(state, figuresOf("label"));
}

void BM_StartUpTenEmptyWindows(benchmark::State& state) {
    report(state, figuresOf("tenWindows"));
}

void BM_StartUpKiosk(benchmark::State& state) {
    report(state, figuresOf(kioskName(static_cast<int>(state.range(0)))));
}

void BM_FirstCheckInOfRun(benchmark::State& state) {
    report(state, firstCheckIns(static_cast<int>(state.range(0))));
}

#define START_UP(function) \
    BENCHMARK(function)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond)
START_UP(BM_StartUpBareWindow);
START_UP(BM_StartUpBareWindowWithLabel);
START_UP(BM_StartUpTenEmptyWindows);
START_UP(BM_StartUpKiosk)->Apply([](benchmark::internal::Benchmark* b) {
    for (const int markers : kMarkerCounts)
        b->Arg(markers);
});
START_UP(BM_FirstCheckInOfRun)->Arg(10000)->Arg(100000)->Arg(1000000);
#undef START_UP

}  // namespace
}  // namespace urna
