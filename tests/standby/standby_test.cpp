// The shared election on a primary with a synchronous standby, through the kiosk's own connection
// string (host=primary,standby ... target_session_attrs=read-write) and real kiosk processes: a
// standby listed first is passed over, a standby that is down holds a vote until it returns and
// the vote counts once, and a primary killed while votes are in flight loses nothing a kiosk
// acknowledged once the standby is promoted, the kiosks going on by themselves.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/codec.h"
#include "base/error.h"
#include "election/operator_runner.h"
#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "server_store/server_election.h"
#include "standby/standby_pair.h"
#include "support/child_program.h"
#include "support/error_of.h"
#include "support/kiosk_dir.h"

namespace urna::test {
namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool isVote(const std::string& line) {
    return line.rfind("vote ", 0) == 0;
}

bool isError(const std::string& line) {
    return line.rfind("error ", 0) == 0;
}

// What a kiosk process showed and acknowledged.
struct Acknowledged {
    int accepted = 0;
    int refused = 0;
    int errors = 0;
    std::map<std::tuple<int, int>, int> votes;  // (post, slot) -> votes acknowledged
};

class TwoServers : public PrimaryAndStandby {
protected:
    // Four candidates on every post, stored by the operator.
    void storeLists() {
        server::ServerElection election(kioskConninfo(primary(), standby()));
        ASSERT_TRUE(
            election.signInOperator(utf8ToCp1251(kPairOperatorLogin), kPairOperatorPassword));
        CandidateList list;
        list.fill(std::string(kEmptySlot));
        for (int slot = 0; slot < 4; ++slot)
            list[static_cast<size_t>(slot)] = "Candidate " + std::to_string(slot + 1);
        election.storeAllLists({&list, &list, &list, &list, &list, &list});
    }

    // A kiosk process with voters "Voter K-N", each choosing slot 1 + (N + post) % 4 on every
    // post.
    std::unique_ptr<ChildProgram> startKiosk(const std::string& conninfo, int kiosk, int voters,
                                             int waitAt = 0) {
        m_files.push_back(std::make_unique<KioskDir>(false));
        std::string lines;
        for (int n = 0; n < voters; ++n) {
            for (int post = 0; post < 6; ++post)
                lines += std::to_string(1 + (n + post) % 4) + " ";
            lines += "Voter " + std::to_string(kiosk) + "-" + std::to_string(n) + "\n";
        }
        const std::string path = m_files.back()->path("voters.txt");
        writeFileBytes(path, lines);
        std::vector<std::string> argv{URNA_KIOSK_DRIVER_PATH};
        if (waitAt > 0)
            argv.insert(argv.end(), {"--wait-at", std::to_string(waitAt)});
        argv.insert(argv.end(), {conninfo, path});
        return std::make_unique<ChildProgram>(argv);
    }

    static Acknowledged finish(ChildProgram& kiosk) {
        const ProgramRun run = kiosk.finish();
        EXPECT_EQ(run.exitCode, 0) << run.err;
        Acknowledged seen;
        std::istringstream out(run.out);
        for (std::string text; std::getline(out, text);) {
            std::istringstream line(text);
            std::string word;
            int number = 0, post = 0, slot = 0;
            line >> word;
            if (word == "error")
                ++seen.errors;
            else if (word == "accepted")
                ++seen.accepted;
            else if (word == "refused")
                ++seen.refused;
            else if (word == "vote" && line >> number >> post >> slot)
                ++seen.votes[{post, slot}];
        }
        return seen;
    }

    // The server's counts as "post:slot=count ..." and the kiosks' acknowledged votes alike.
    std::string serverCounts() {
        return primarySql(
            "SELECT coalesce(string_agg(post || ':' || slot || '=' || count, ' ' ORDER BY post, "
            "slot), '') FROM urna.counters WHERE count > 0");
    }
    static std::string countsText(const std::vector<Acknowledged>& kiosks) {
        std::map<std::tuple<int, int>, int> all;
        for (const Acknowledged& kiosk : kiosks) {
            for (const auto& [key, count] : kiosk.votes)
                all[key] += count;
        }
        std::string text;
        for (const auto& [key, count] : all) {
            text += (text.empty() ? "" : " ") + std::to_string(std::get<0>(key)) + ":" +
                    std::to_string(std::get<1>(key)) + "=" + std::to_string(count);
        }
        return text;
    }

    // urna-operator VERB for a kiosk folder set to the conninfo.
    Outcome runOperatorOn(const std::string& conninfo, std::vector<std::string> arguments) {
        KioskDir& dir = *m_files.emplace_back(std::make_unique<KioskDir>());
        storeServerConninfo(operatorSettingsPath(dir.exePath()), conninfo);
        arguments.insert(arguments.end(), {"--kiosk", dir.folder()});
        return runOperator(arguments,
                           std::string(kPairOperatorLogin) + "\n" + kPairOperatorPassword + "\n");
    }

    std::vector<std::unique_ptr<KioskDir>> m_files;
};

TEST_F(TwoServers, AStandbyListedFirstIsPassedOverAndServerCheckNamesEach) {
    const std::string conninfo = kioskConninfo(standby(), primary());
    server::ServerElection election(conninfo);
    EXPECT_TRUE(election.checkIn("Petrov").accepted);
    EXPECT_EQ(election.serverLabel(), label(primary()));

    const Outcome check = runOperatorOn(conninfo, {"server", "check"});
    EXPECT_EQ(check.exitCode, 0) << check.err << check.out;
    EXPECT_EQ(check.out,
              "Схема выборов: на сервере версия 6, у этой программы версия 6.\n"
              "Сервер выборов " +
                  label(primary()) +
                  " отвечает киоску; версия списков кандидатов: 0.\n"
                  "Каждая запись ждёт подтверждения резервного сервера "
                  "(synchronous_standby_names = 'standby1'); синхронных резервных "
                  "серверов подключено: 1.\n"
                  "Серверы строки подключения:\n  " +
                  label(standby()) + " — резервный (только читает)\n  " + label(primary()) +
                  " — основной\n");

    // The standby named alone, even with any session taken: a read-only server is no kiosk's.
    server::ServerElection onStandby("host=" + standby().socketFolder() + " dbname=" + database() +
                                     " user=" + kPairKioskLogin + " passfile=" + passwordFile() +
                                     " target_session_attrs=any");
    EXPECT_EQ(errorOf([&] { onStandby.checkIn("Sidorov"); }),
              "Сервер выборов " + label(standby()) +
                  " только читает (это резервный сервер). Ничего не "
                  "записано, попробуйте ещё раз: киоск подключится к "
                  "основному");
}

// The standby stops while a kiosk's vote commits: the press fails after the time-out and
// server check says why; once the standby is back, the same press goes through, and every vote
// the kiosk acknowledged is counted once.
TEST_F(TwoServers, AVoteCommittingWhileTheStandbyIsDownCountsOnceWhenItReturns) {
    storeLists();
    const std::string conninfo = kioskConninfo(primary(), standby());
    auto kiosk = startKiosk(conninfo, 1, 2, /*waitAt=*/1);
    ASSERT_TRUE(kiosk->nextLine([](const std::string& line) { return line == "accepted 1"; }));
    standby().stopImmediately();
    kiosk->send("go");
    ASSERT_TRUE(kiosk->nextLine(isError));

    const Outcome check = runOperatorOn(conninfo, {"server", "check"});
    EXPECT_EQ(check.exitCode, 1) << check.out;
    EXPECT_TRUE(contains(check.out,
                         "синхронных резервных серверов подключено: 0.\nНи один "
                         "резервный сервер не подключён"))
        << check.out;

    standby().start();
    const Acknowledged seen = finish(*kiosk);
    EXPECT_EQ(seen.accepted, 2);
    EXPECT_EQ(primarySql("SELECT count(*) FROM urna.voters"), "2");
    EXPECT_EQ(serverCounts(), countsText({seen}));
    EXPECT_EQ(primarySql("SELECT sum(count) FROM urna.counters"), "12");
}

// Two kiosks vote without pause; the primary is killed once each is voting, so that presses are
// under way, and the standby is promoted. Until the inherited
// synchronous_standby_names is cleared every commit waits, and status says so. The kiosks go on
// by themselves on the new primary, which holds every acknowledged check-in and vote once.
// Started again as it was, the old primary is a second primary, which server check names.
TEST_F(TwoServers, APrimaryKilledWhileVotesAreInFlightLosesNothingAcknowledged) {
    storeLists();
    const std::string conninfo = kioskConninfo(primary(), standby());
    std::vector<std::unique_ptr<ChildProgram>> kiosks;
    // Each kiosk waits after its second check-in, so that a kiosk that starts sooner does not end
    // its list first; they go on together, and the kill comes once each votes again. The lists
    // are long enough that neither ends while the other, slow on a loaded machine, has yet to
    // vote.
    constexpr int kVoters = 120;
    for (int k = 0; k < 2; ++k)
        kiosks.push_back(startKiosk(conninfo, k, kVoters, /*waitAt=*/2));
    for (auto& kiosk : kiosks)
        ASSERT_TRUE(kiosk->nextLine([](const std::string& line) { return line == "accepted 2"; }));
    for (auto& kiosk : kiosks)
        kiosk->send("go");
    for (auto& kiosk : kiosks)
        ASSERT_TRUE(kiosk->nextLine(isVote)) << "a kiosk ended before the kill";
    failOver();

    const Outcome waiting = runOperatorOn(conninfo, {"status", "--password-stdin"});
    EXPECT_EQ(waiting.exitCode, 1) << waiting.err;
    EXPECT_TRUE(contains(waiting.out, "на сервере выборов " + label(primary()) +
                                          " каждая запись ждёт подтверждения резервного сервера "
                                          "(synchronous_standby_names = 'standby1'), а ни один "
                                          "резервный сервер не подключён"))
        << waiting.out << waiting.err;
    primary().adminSql("postgres", "ALTER SYSTEM SET synchronous_standby_names = ''");
    primary().adminSql("postgres", "SELECT pg_reload_conf()");

    std::vector<Acknowledged> seen;
    for (auto& kiosk : kiosks) {
        seen.push_back(finish(*kiosk));
        EXPECT_GT(seen.back().errors, 0) << "a kiosk did not meet the kill";
        EXPECT_EQ(seen.back().accepted, kVoters);
    }
    EXPECT_EQ(primarySql("SELECT count(*) FROM urna.voters"), std::to_string(2 * kVoters));
    EXPECT_EQ(serverCounts(), countsText(seen));
    EXPECT_EQ(primarySql("SELECT sum(count) FROM urna.counters"), std::to_string(2 * 6 * kVoters));

    // The old primary started again as it was: two servers take writes, and server check says
    // so (the next test's set-up rebuilds it as the standby).
    standby().start();
    const Outcome check = runOperatorOn(conninfo, {"server", "check"});
    EXPECT_EQ(check.exitCode, 1) << check.out;
    EXPECT_TRUE(contains(check.out, "Основных серверов больше одного")) << check.out;
}

}  // namespace
}  // namespace urna::test
