// The shared election's operations against a PostgreSQL server on this machine (unix socket),
// next to the same operations on the kiosk folder, and eight kiosks voting at once; then the same
// server operations through a proxy that adds a network's round trip.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "bench_server.h"
#include "folder_store/page_files.h"
#include "folder_store/voter_markers.h"
#include "server_store/server_connection.h"
#include "support/kiosk_dir.h"

namespace urna {
namespace {

using server::ServerElection;

using bench::benchServer;
using bench::BenchServer;

std::string voterName(int kiosk, long long n) {
    return "Избиратель " + std::to_string(kiosk) + "-" + std::to_string(n);
}

// The kiosk of a benchmark: on the server's socket, or, for the ones over a network, through the
// proxy with the round trip of its argument (in ms); connected before the timing starts.
std::unique_ptr<ServerElection> connectedKiosk(const benchmark::State& state, bool overNetwork) {
    auto kiosk = overNetwork ? benchServer().kiosk(std::chrono::milliseconds(state.range(0)))
                             : benchServer().kiosk();
    kiosk->listsVersion();
    return kiosk;
}

// What a vote stores on the folder: the page's 20 counts, one durable commit.
void BM_FolderVote(benchmark::State& state) {
    test::KioskDir kiosk;
    PageTallies counts{};
    for (auto _ : state) {
        ++counts[0][2];
        writePageTallies(kiosk.exePath(), ElectionPage::Page1, counts);
    }
}
BENCHMARK(BM_FolderVote)->Unit(benchmark::kMillisecond)->UseRealTime();

// Votes for slot 3 of the president, each on a ballot of its own, its check-in untimed.
void votesOfNewVoters(benchmark::State& state, ServerElection& kiosk) {
    const int64_t version = kiosk.listsVersion();
    static std::atomic<long long> n{0};  // over the runs of the benchmarks: every voter a new one
    for (auto _ : state) {
        state.PauseTiming();
        kiosk.checkIn(voterName(50, ++n));
        state.ResumeTiming();
        kiosk.castVote(PostId::Prezident, 3, version);
    }
}

void serverVote(benchmark::State& state, bool overNetwork) {
    votesOfNewVoters(state, *connectedKiosk(state, overNetwork));
}
void BM_ServerVote(benchmark::State& state) {
    serverVote(state, false);
}
void BM_ServerVoteOverNetwork(benchmark::State& state) {
    serverVote(state, true);
}
BENCHMARK(BM_ServerVote)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on a primary whose every commit waits for its synchronous standby's flush.
void BM_ServerVoteWithStandby(benchmark::State& state) {
    votesOfNewVoters(state, *bench::benchPrimaryWithStandby().kiosk());
}
BENCHMARK(BM_ServerVoteWithStandby)->Unit(benchmark::kMillisecond)->UseRealTime();

// A vote for a candidate who has 100,000 votes already, on a server of its own: as fast as the
// first vote, since no vote counts the votes before it.
void BM_ServerVoteAfter100000(benchmark::State& state) {
    static BenchServer& crowded = []() -> BenchServer& {
        static BenchServer server;  // a cluster of its own, whose counts no other benchmark reads
        server.adminSql("INSERT INTO urna.votes SELECT 1, 3 FROM generate_series(1, 100000)");
        server.adminSql("ANALYZE urna.votes");
        return server;
    }();
    votesOfNewVoters(state, *crowded.kiosk());
}
BENCHMARK(BM_ServerVoteAfter100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new name's check-in: the marker test, then the marker written.
void BM_FolderCheckIn(benchmark::State& state) {
    test::KioskDir kiosk;
    long long n = 0;
    for (auto _ : state) {
        const std::string name = voterName(0, ++n);
        benchmark::DoNotOptimize(voterMarkerExists(kiosk.exePath(), name));
        writeVoterMarker(kiosk.exePath(), name);
    }
}
BENCHMARK(BM_FolderCheckIn)->Unit(benchmark::kMillisecond)->UseRealTime();

void serverCheckIn(benchmark::State& state, bool overNetwork) {
    auto kiosk = connectedKiosk(state, overNetwork);
    static std::atomic<long long> n{0};
    for (auto _ : state)
        benchmark::DoNotOptimize(kiosk->checkIn(voterName(1, ++n)).accepted);
}
void BM_ServerCheckIn(benchmark::State& state) {
    serverCheckIn(state, false);
}
void BM_ServerCheckInOverNetwork(benchmark::State& state) {
    serverCheckIn(state, true);
}
BENCHMARK(BM_ServerCheckIn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ServerCheckInWithStandby(benchmark::State& state) {
    auto kiosk = bench::benchPrimaryWithStandby().kiosk();
    static std::atomic<long long> n{0};
    for (auto _ : state)
        benchmark::DoNotOptimize(kiosk->checkIn(voterName(2, ++n)).accepted);
}
BENCHMARK(BM_ServerCheckInWithStandby)->Unit(benchmark::kMillisecond)->UseRealTime();

// A results page's activation: the page's 20 names and 20 counts.
void BM_FolderResults(benchmark::State& state) {
    test::KioskDir kiosk;
    PageCandidates names;
    const CandidateList list = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    writePageCandidates(kiosk.exePath(), ElectionPage::Page1, {&list, &list});
    writePageTallies(kiosk.exePath(), ElectionPage::Page1, PageTallies{});
    for (auto _ : state) {
        readPageCandidates(kiosk.exePath(), ElectionPage::Page1, names);
        benchmark::DoNotOptimize(readPageTallies(kiosk.exePath(), ElectionPage::Page1));
    }
}
BENCHMARK(BM_FolderResults)->Unit(benchmark::kMicrosecond)->UseRealTime();

// As the results page reads them: names and counts in one call.
void serverResults(benchmark::State& state, bool overNetwork) {
    auto kiosk = connectedKiosk(state, overNetwork);
    PageCandidates names;
    for (auto _ : state)
        benchmark::DoNotOptimize(kiosk->readCandidatesAndTallies(ElectionPage::Page1, names));
}
void BM_ServerResults(benchmark::State& state) {
    serverResults(state, false);
}
void BM_ServerResultsOverNetwork(benchmark::State& state) {
    serverResults(state, true);
}
BENCHMARK(BM_ServerResults)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Eight kiosks at once, each a check-in and the six votes of one voter per iteration: the
// items per second are voters per second over all kiosks.
void serverEightKiosks(benchmark::State& state, bool overNetwork) {
    static BenchServer& shared = benchServer();
    const int login = 1 + state.thread_index() % BenchServer::kOwnKioskLogins;
    auto kiosk = overNetwork ? shared.kiosk(std::chrono::milliseconds(state.range(0)), login)
                             : shared.kiosk(login);
    const int64_t version = kiosk->listsVersion();
    // Over the runs of the benchmark: every voter a new one, whose ballot the votes need.
    static std::atomic<long long> voters{0};
    bool first = true;
    for (auto _ : state) {
        // Kiosks are not in step: over a network each starts its first voter an eighth of a round
        // trip after the one before (started together, the eight would go on sending their
        // statements in the same moment, and all wait for each other at the server).
        if (std::exchange(first, false) && overNetwork) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)) *
                                        state.thread_index() / state.threads());
            state.ResumeTiming();
        }
        const long long n = ++voters;
        kiosk->checkIn(voterName(100 + state.thread_index(), n));
        for (const PostId post : {PostId::Prezident, PostId::MinObr, PostId::Mculture,
                                  PostId::Fculture, PostId::Obp, PostId::Kraeved}) {
            kiosk->castVote(post, 1 + static_cast<int>(n % kSlotCount), version);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_ServerEightKiosks(benchmark::State& state) {
    serverEightKiosks(state, false);
}
void BM_ServerEightKiosksOverNetwork(benchmark::State& state) {
    serverEightKiosks(state, true);
}
BENCHMARK(BM_ServerEightKiosks)->Threads(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The link itself: an empty statement's exchange, as the one round trip every call needs.
void serverEmptyStatement(benchmark::State& state, bool overNetwork) {
    server::ServerConnection connection(
        overNetwork ? benchServer().kioskConninfo(std::chrono::milliseconds(state.range(0)))
                    : benchServer().kioskConninfo());
    for (auto _ : state)
        benchmark::DoNotOptimize(connection.run("SELECT 1", {}));
}
void BM_ServerEmptyStatement(benchmark::State& state) {
    serverEmptyStatement(state, false);
}
void BM_ServerEmptyStatementOverNetwork(benchmark::State& state) {
    serverEmptyStatement(state, true);
}
BENCHMARK(BM_ServerEmptyStatement)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same over a network with a round trip of 10 ms: each call should take one round trip, and
// little more.
#define OVER_NETWORK(function) \
    BENCHMARK(function)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()
OVER_NETWORK(BM_ServerEmptyStatementOverNetwork);
OVER_NETWORK(BM_ServerVoteOverNetwork);
OVER_NETWORK(BM_ServerCheckInOverNetwork);
OVER_NETWORK(BM_ServerResultsOverNetwork);
OVER_NETWORK(BM_ServerEightKiosksOverNetwork)->Threads(8);
#undef OVER_NETWORK

}  // namespace
}  // namespace urna
