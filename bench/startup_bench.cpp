// The kiosk's start-up against a bare Qt Widgets program's: each is started many times, in turn,
// from process start until its main window has been shown and its event loop is idle. The kiosk
// starts in a folder holding the six data files and 10,000 voter markers. The bare program also
// runs with one text label, for the share of the fonts in a start-up.
//
// Reported per program: the median time to the first idle moment (the benchmark's time), its 95th
// percentile and maximum, the median time until the process has ended, and the median peak
// resident set. URNA_STARTUP_RUNS sets the runs per program (25).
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
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kiosk_data.h"

extern char** environ;

namespace urna {
namespace {

constexpr int kMarkers = 10000;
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

// Starts the program, reads the idle moment it prints, and reaps it with its resource usage.
Run startOnce(const std::vector<std::string>& args) {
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
    const long long idle = std::atoll(printed.c_str());
    if (idle < started || idle > ended)
        throw std::runtime_error(args[0] + " reported no idle moment");
    return {(idle - started) / 1e6, (ended - started) / 1e6, static_cast<double>(usage.ru_maxrss)};
}

int runsPerProgram() {
    const char* text = std::getenv("URNA_STARTUP_RUNS");
    const int runs = text != nullptr ? std::atoi(text) : 25;
    return std::max(runs, 1);
}

struct AllFigures {
    Figures bare;
    Figures bareWithLabel;
    Figures kiosk;
};

// The programs' runs alternate, so that whatever else the machine does falls on all alike.
const AllFigures& figures() {
    static std::optional<AllFigures> measured;
    if (measured)
        return *measured;
    measured.emplace();
    auto& [bare, bareWithLabel, kiosk] = *measured;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);  // no display needed, and none to wait for
    try {
        bench::ElectionKiosk folder(kMarkers);
        std::string folderPath = folder.folder();
        folderPath.pop_back();
        const std::vector<std::string> bareArgs{besideThisProgram("bare_window"), "--report-idle"};
        const std::vector<std::string> labelArgs{besideThisProgram("bare_window"), "--with-label",
                                                 "--report-idle"};
        const std::vector<std::string> kioskArgs{besideThisProgram("kiosk_startup"), folderPath,
                                                 "--report-idle"};
        const int runs = runsPerProgram();
        for (int i = 0; i < kWarmUpRuns + runs; ++i) {
            const Run b = startOnce(bareArgs);
            const Run l = startOnce(labelArgs);
            const Run k = startOnce(kioskArgs);
            if (i >= kWarmUpRuns) {
                bare.runs.push_back(b);
                bareWithLabel.runs.push_back(l);
                kiosk.runs.push_back(k);
            }
        }
    } catch (const std::exception& e) {
        bare.error = bareWithLabel.error = kiosk.error = e.what();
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

void BM_StartUpBareWindow(benchmark::State& state) {
    report(state, figures().bare);
}

void BM_StartUpBareWindowWithLabel(benchmark::State& state) {
    report(state, figures().bareWithLabel);
}

void BM_StartUpKiosk(benchmark::State& state) {
    report(state, figures().kiosk);
}

BENCHMARK(BM_StartUpBareWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpBareWindowWithLabel)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpKiosk)
    ->Arg(kMarkers)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace urna
