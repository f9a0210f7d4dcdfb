// The server going away: clear messages within the time-out, no hang, a new connection once it is
// back, and no vote or check-in lost or counted twice when a reply is lost.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "server/server_fixture.h"
#include "server_store/server_connection.h"

namespace urna::test {
namespace {

using Clock = std::chrono::steady_clock;
using VoteOutcome = ElectionStore::VoteOutcome;

class OutageTest : public ServerTest {
protected:
    void TearDown() override {
        if (!testServer().running())
            testServer().start();
    }

    std::string label() const { return testServer().socketFolder() + ":5432"; }

    // The process id of the kiosk login's one server process.
    pid_t kioskBackend() {
        return static_cast<pid_t>(std::stoi(
            adminSql("SELECT pid FROM pg_stat_activity WHERE usename = 'kiosk1' AND datname = '" +
                     database() + "'")));
    }
    void waitUntilGone(pid_t backend) {
        for (int i = 0; i < 500; ++i) {
            if (adminSql("SELECT count(*) FROM pg_stat_activity WHERE pid = " +
                         std::to_string(backend)) == "0") {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the server process did not end";
    }
};

TEST_F(OutageTest, AStoppedServerFailsQuicklyWithItsNameAndTheNextCallConnectsAgain) {
    auto election = kiosk();
    const int64_t version = election->listsVersion();
    checkInNewVoter(*election);
    EXPECT_EQ(election->castVote(PostId::Obp, 3, version).outcome, VoteOutcome::Counted);

    testServer().stopImmediately();
    const Clock::time_point started = Clock::now();
    const std::string vote = errorOf([&] { election->castVote(PostId::Obp, 3, version); });
    const std::string checkIn = errorOf([&] { election->checkIn("Sidorov"); });
    EXPECT_LT(Clock::now() - started, server::kReplyWait);
    for (const std::string& error : {vote, checkIn}) {
        EXPECT_EQ(error.find("Нет связи с сервером выборов " + label() +
                             ". Ничего не записано, попробуйте ещё раз: "),
                  0u)
            << error;
        EXPECT_NE(error.find(label()), std::string::npos) << error;
        EXPECT_EQ(error.find("kiosk-secret"), std::string::npos) << error;
    }

    testServer().start();
    EXPECT_TRUE(election->checkIn("Sidorov").accepted);
    EXPECT_EQ(election->castVote(PostId::Obp, 3, version).outcome, VoteOutcome::Counted);
    EXPECT_EQ(adminSql("SELECT count FROM urna.counters WHERE post = 5 AND slot = 3"), "2");
}

// A server process that stops answering: the kiosk gives up after the time-out, and the attempt,
// which the server then carries out after all, counts once when the voter presses again.
TEST_F(OutageTest, AnAttemptWhoseReplyIsLostCountsOnceWhenSentAgain) {
    auto election = kiosk();
    const int64_t version = election->listsVersion();

    pid_t backend = kioskBackend();
    ASSERT_EQ(kill(backend, SIGSTOP), 0);
    Clock::time_point started = Clock::now();
    EXPECT_EQ(errorOf([&] { election->checkIn("Kuznetsov"); }),
              "Сервер выборов " + label() + " не ответил за 6 с. Попробуйте ещё раз");
    EXPECT_LT(Clock::now() - started, server::kReplyWait + std::chrono::seconds(2));
    kill(backend, SIGCONT);
    waitUntilGone(backend);
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.voters"), "1");  // it was done after all
    EXPECT_TRUE(election->checkIn("KUZNETSOV").accepted);          // and it was this attempt
    EXPECT_FALSE(kiosk()->checkIn("Kuznetsov").accepted);

    backend = kioskBackend();
    ASSERT_EQ(kill(backend, SIGSTOP), 0);
    EXPECT_NE(errorOf([&] { election->castVote(PostId::Prezident, 4, version); }), "(no error)");
    kill(backend, SIGCONT);
    waitUntilGone(backend);
    // The voter, seeing the panel still there, picks another candidate: the first press is in,
    // and the ballot's vote for the post with it.
    for (int press = 0; press < 2; ++press) {
        EXPECT_EQ(election->castVote(PostId::Prezident, 7, version).outcome,
                  VoteOutcome::CountedBefore);
    }
    EXPECT_EQ(adminSql("SELECT string_agg(slot || '=' || count, ' ' ORDER BY slot) "
                       "FROM urna.counters"),
              "4=1");
}

// Kiosks check voters in and vote without pause, until told to stop, while the server is killed
// and started again; each kiosk presses again after a failure, as a voter does while the panel
// stays. The kill comes once every kiosk has acknowledged votes, the server comes back once every
// kiosk has met it down, and the kiosks stop once each has acknowledged votes since. Every
// acknowledged vote is in, none twice, and every voter is in once.
TEST_F(OutageTest, AServerKilledMidVotingLosesNothingAcknowledged) {
    constexpr int kVotesBetweenSteps = 10;
    struct KioskVoting {
        std::thread thread;
        std::atomic<int> acknowledged{0};
        std::atomic<int> failures{0};
        std::atomic<bool> ended{false};
        int voters = 0;
        int refusedCheckIns = 0;
        std::map<std::pair<int, int>, int> expected;
        std::string error;  // what ended it before it was told to stop
        int acknowledgedAtRestart = 0;
    };
    std::array<KioskVoting, 4> kiosks;
    std::atomic<bool> stop{false};     // at the next voter
    std::atomic<bool> abandon{false};  // at the next failure: the test itself has failed

    auto vote = [&](KioskVoting& mine, int k) {
        auto election = kiosk();
        auto retried = [&](auto&& call) {
            for (;;) {
                try {
                    return call();
                } catch (const Error&) {
                    ++mine.failures;
                    if (abandon)
                        throw;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
        };
        const int64_t version = retried([&] { return election->listsVersion(); });
        for (int v = 0; !stop; ++v) {
            const std::string name = "Kiosk " + std::to_string(k) + " voter " + std::to_string(v);
            if (!retried([&] { return election->checkIn(name).accepted; }))
                ++mine.refusedCheckIns;
            ++mine.voters;
            for (const PostId post : {PostId::Prezident, PostId::Kraeved}) {
                const int slot = 1 + (v * 7 + k) % kSlotCount;
                // Either outcome is this press's vote: a press sent again after a lost reply was
                // counted the first time, for the same slot.
                retried([&] { return election->castVote(post, slot, version); });
                ++mine.expected[{static_cast<int>(post) + 1, slot}];
                ++mine.acknowledged;
            }
        }
    };
    // On every way out of the test, a failed assertion or a server that does not start included.
    struct StopKiosks {
        std::array<KioskVoting, 4>& kiosks;
        std::atomic<bool>& stop;
        std::atomic<bool>& abandon;
        ~StopKiosks() {
            abandon = !stop;
            stop = true;
            for (KioskVoting& each : kiosks) {
                if (each.thread.joinable())
                    each.thread.join();
            }
        }
    } stopKiosks{kiosks, stop, abandon};
    for (int k = 0; k < static_cast<int>(kiosks.size()); ++k) {
        kiosks[k].thread = std::thread([&, k] {
            try {
                vote(kiosks[k], k);
            } catch (const std::exception& error) {
                kiosks[k].error = error.what();
            }
            kiosks[k].ended = true;
        });
    }
    // Waits until every kiosk has got where got says, or has ended.
    auto waitForEach = [&](const std::function<bool(const KioskVoting&)>& got) {
        while (!std::all_of(kiosks.begin(), kiosks.end(),
                            [&](const KioskVoting& each) { return each.ended || got(each); }))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };

    waitForEach([](const KioskVoting& each) { return each.acknowledged >= kVotesBetweenSteps; });
    testServer().stopImmediately();
    waitForEach([](const KioskVoting& each) { return each.failures > 0; });
    testServer().start();
    for (KioskVoting& each : kiosks)
        each.acknowledgedAtRestart = each.acknowledged;
    waitForEach([](const KioskVoting& each) {
        return each.acknowledged >= each.acknowledgedAtRestart + kVotesBetweenSteps;
    });
    stop = true;
    for (KioskVoting& each : kiosks)
        each.thread.join();

    int voters = 0;
    std::map<std::pair<int, int>, int> independent;
    for (const KioskVoting& each : kiosks) {
        EXPECT_EQ(each.error, "");
        EXPECT_GT(each.failures.load(), 0) << "a kiosk did not meet the kill";
        EXPECT_EQ(each.refusedCheckIns, 0);
        voters += each.voters;
        for (const auto& [key, count] : each.expected)
            independent[key] += count;
    }
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.voters"), std::to_string(voters));
    std::string expectedText;
    for (const auto& [key, count] : independent) {
        expectedText += (expectedText.empty() ? "" : " ") + std::to_string(key.first) + ":" +
                        std::to_string(key.second) + "=" + std::to_string(count);
    }
    EXPECT_EQ(adminSql("SELECT string_agg(post || ':' || slot || '=' || count, ' ' "
                       "ORDER BY post, slot) FROM urna.counters"),
              expectedText);
}

}  // namespace
}  // namespace urna::test
