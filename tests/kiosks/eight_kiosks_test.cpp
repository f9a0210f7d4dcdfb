// Eight kiosks, each its real windows in a process of its own, on one election on the server:
// every name is accepted once over all kiosks and letter cases, every counted vote is in the
// counters, and a server crash in the middle loses no acknowledged vote and stops no kiosk.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "kiosks/kiosks_fixture.h"
#include "support/run_program.h"

namespace urna::test {
namespace {

constexpr int kCandidates = 4;

struct VoterLine {
    std::array<int, 6> choices{};
    std::string name;  // UTF-8
};

// What one kiosk was given and what it acknowledged.
struct KioskRun {
    std::vector<VoterLine> voters;
    std::set<int> accepted, refused;            // line numbers
    std::map<std::tuple<int, int>, int> votes;  // (post, slot) -> votes acknowledged
    int voteLines = 0;
    int errors = 0;  // error boxes, each press then made again
    ProgramRun run;
};

// Turns "Фамилия Имя" into the same name in capitals, which folds to the same voter.
std::string inCapitals(const std::string& utf8Name) {
    return QString::fromStdString(utf8Name).toUpper().toStdString();
}

class EightKiosks : public KiosksOnServer {
protected:
    void SetUp() override {
        KiosksOnServer::SetUp();
        std::array<CandidateList, 6> lists;
        std::array<const CandidateList*, 6> all{};
        for (size_t post = 0; post < lists.size(); ++post) {
            lists[post] = candidateList({"Первый", "Вторая", "Третий", "Четвёртая"});
            all[post] = &lists[post];
        }
        signInOperator()->storeAllLists(all);
    }

    // voters names over the kiosks, a fifth of them also at another kiosk in capitals; each
    // voter's choices at random (0: no candidate).
    std::vector<KioskRun> plan(int kiosks, int voters) {
        std::mt19937 random(12);
        std::uniform_int_distribution<int> slot(0, kCandidates);
        std::vector<KioskRun> runs(static_cast<size_t>(kiosks));
        auto randomChoices = [&] {
            std::array<int, 6> choices{};
            for (int& s : choices)
                s = slot(random);
            return choices;
        };
        const int shared = voters / 5;
        const int distinct = voters - shared;
        for (int n = 0; n < distinct; ++n) {
            const std::string name = "Ученик Номер" + std::to_string(n) + " Школьный";
            runs[static_cast<size_t>(n % kiosks)].voters.push_back({randomChoices(), name});
            if (n < shared) {
                runs[static_cast<size_t>((n + 1 + n % (kiosks - 1)) % kiosks)].voters.push_back(
                    {randomChoices(), inCapitals(name)});
            }
        }
        return runs;
    }

    // Runs a driver per kiosk, all at once, and reads what each acknowledged; during() runs
    // beside them.
    void drive(std::vector<KioskRun>& runs, const std::function<void()>& during = {}) {
        std::vector<std::thread> threads;
        std::vector<std::unique_ptr<KioskDir>> files;
        for (KioskRun& run : runs) {
            files.push_back(std::make_unique<KioskDir>(false));
            std::string lines;
            for (const VoterLine& voter : run.voters) {
                for (const int slot : voter.choices)
                    lines += std::to_string(slot) + " ";
                lines += voter.name + "\n";
            }
            const std::string path = files.back()->path("voters.txt");
            writeFileBytes(path, lines);
            threads.emplace_back([&run, path, conninfo = kioskConninfo()] {
                run.run = runProgram({URNA_KIOSK_DRIVER_PATH, conninfo, path});
            });
        }
        if (during)
            during();
        for (std::thread& thread : threads)
            thread.join();
        for (KioskRun& run : runs) {
            ASSERT_EQ(run.run.exitCode, 0) << run.run.err;
            std::istringstream out(run.run.out);
            std::string text;
            while (std::getline(out, text)) {
                std::istringstream line(text);
                std::string word;
                int number = 0, post = 0, slot = 0;
                line >> word;
                if (word == "error") {
                    ++run.errors;
                } else if (word == "accepted" && line >> number) {
                    run.accepted.insert(number);
                } else if (word == "refused" && line >> number) {
                    run.refused.insert(number);
                } else if (word == "vote" && line >> number >> post >> slot) {
                    ++run.votes[{post, slot}];
                    ++run.voteLines;
                } else {
                    FAIL() << "the driver printed " << text;
                }
            }
        }
    }

    // Checks every name accepted exactly once, every accepted voter's choices acknowledged, and
    // the server's counters equal to the votes acknowledged, candidate by candidate.
    void expectOneElection(const std::vector<KioskRun>& runs, int distinctNames) {
        std::map<std::string, int> acceptedByName;
        std::map<std::tuple<int, int>, int> expected, acknowledged;
        int votes = 0;
        for (const KioskRun& run : runs) {
            EXPECT_EQ(run.accepted.size() + run.refused.size(), run.voters.size());
            for (const int line : run.accepted) {
                const VoterLine& voter = run.voters[static_cast<size_t>(line - 1)];
                ++acceptedByName[QString::fromStdString(voter.name).toLower().toStdString()];
                for (int post = 1; post <= 6; ++post) {
                    if (const int slot = voter.choices[static_cast<size_t>(post - 1)])
                        ++expected[{post, slot}];
                }
            }
            for (const auto& [candidate, count] : run.votes)
                acknowledged[candidate] += count;
            votes += run.voteLines;
        }
        EXPECT_EQ(static_cast<int>(acceptedByName.size()), distinctNames);
        for (const auto& [name, times] : acceptedByName)
            EXPECT_EQ(times, 1) << name;
        EXPECT_EQ(acknowledged, expected);
        EXPECT_EQ(adminSql("SELECT count(*) FROM urna.voters"), std::to_string(distinctNames));
        EXPECT_EQ(adminSql("SELECT sum(count) FROM urna.counters"), std::to_string(votes));
        for (int post = 1; post <= 6; ++post) {
            for (int slot = 1; slot <= kCandidates; ++slot) {
                const auto found = acknowledged.find({post, slot});
                EXPECT_EQ(serverCount(static_cast<PostId>(post - 1), slot),
                          found == acknowledged.end() ? 0 : found->second)
                    << "post " << post << " slot " << slot;
            }
        }
    }
};

TEST_F(EightKiosks, AThousandVotersEachNameAcceptedOnceAndEveryVoteCounted) {
    std::vector<KioskRun> runs = plan(8, 1000);
    drive(runs);
    expectOneElection(runs, 800);
    for (const KioskRun& run : runs)
        EXPECT_EQ(run.errors, 0) << run.run.out;
}

// The server crashes while four kiosks vote and is started again: the kiosks carry on, every
// vote they acknowledged is counted once, and nothing else is.
TEST_F(EightKiosks, AServerCrashInTheMiddleLosesNoAcknowledgedVote) {
    std::vector<KioskRun> runs = plan(4, 200);
    drive(runs, [&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (std::stoi(adminSql("SELECT coalesce(sum(count), 0) FROM urna.counters")) < 150 &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        testServer().stopImmediately();
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        testServer().start();
    });
    expectOneElection(runs, 160);
    int errors = 0;
    for (const KioskRun& run : runs)
        errors += run.errors;
    EXPECT_GT(errors, 0) << "the crash came after the voting";
}

}  // namespace
}  // namespace urna::test
