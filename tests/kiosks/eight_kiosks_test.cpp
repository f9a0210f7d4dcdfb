// Eight kiosks, each its real windows in a process of its own, on one election on the server:
// every name is accepted once over all kiosks and letter cases, every counted vote is in the
// counters, and a server crash in the middle loses no acknowledged vote and stops no kiosk.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "kiosks/kiosks_fixture.h"
#include "support/child_program.h"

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
    int waitAt = 0;  // the line after whose check-in the driver waits for a word (0: none)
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

    using Drivers = std::vector<std::unique_ptr<ChildProgram>>;

    // Runs a driver per kiosk, all at once, and reads what each acknowledged; during() acts on
    // the drivers while they run.
    void drive(std::vector<KioskRun>& runs, const std::function<void(Drivers&)>& during = {}) {
        std::vector<std::unique_ptr<KioskDir>> files;
        Drivers drivers;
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
            std::vector<std::string> argv = {URNA_KIOSK_DRIVER_PATH};
            if (run.waitAt > 0)
                argv.insert(argv.end(), {"--wait-at", std::to_string(run.waitAt)});
            argv.insert(argv.end(), {kioskConninfo(), path});
            drivers.push_back(std::make_unique<ChildProgram>(argv));
        }
        if (during)
            during(drivers);
        for (size_t k = 0; k < runs.size(); ++k)
            runs[k].run = drivers[k]->finish();
        for (KioskRun& run : runs) {
            ASSERT_EQ(run.run.exitCode, 0) << run.run.err;
            // The kiosk's journal goes to its standard error, and never names a voter.
            for (const VoterLine& voter : run.voters)
                EXPECT_EQ(run.run.err.find(voter.name), std::string::npos) << run.run.err;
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
// vote they acknowledged is counted once, and nothing else is. The crash comes once every kiosk
// has acknowledged a vote, and no kiosk gets past the middle of its list before it; the server
// comes back once every kiosk has met it down.
TEST_F(EightKiosks, AServerCrashInTheMiddleLosesNoAcknowledgedVote) {
    std::vector<KioskRun> runs = plan(4, 200);
    for (KioskRun& run : runs)
        run.waitAt = static_cast<int>(run.voters.size()) / 2;
    drive(runs, [&](Drivers& drivers) {
        for (size_t k = 0; k < drivers.size(); ++k) {
            const std::string waiting = std::to_string(runs[k].waitAt);
            const auto votedOrWaits = [&](const std::string& line) {
                return line.rfind("vote ", 0) == 0 || line == "accepted " + waiting ||
                       line == "refused " + waiting;
            };
            ASSERT_TRUE(drivers[k]->nextLine(votedOrWaits)) << "kiosk " << k << " ended first";
        }
        testServer().stopImmediately();
        for (const auto& driver : drivers)
            driver->send("go");
        const auto error = [](const std::string& line) { return line.rfind("error ", 0) == 0; };
        bool allMetTheCrash = true;
        for (const auto& driver : drivers)
            allMetTheCrash = driver->nextLine(error).has_value() && allMetTheCrash;
        testServer().start();
        EXPECT_TRUE(allMetTheCrash) << "a kiosk ended without meeting the crash";
    });
    expectOneElection(runs, 160);
}

}  // namespace
}  // namespace urna::test
