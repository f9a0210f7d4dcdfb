#include "stores/server_election_state.h"

#include <algorithm>

#include "base/error.h"
#include "folder_store/folder_election_state.h"
#include "folder_store/paths.h"

namespace urna::server {
namespace {

// A promoted standby keeps the old primary's synchronous_standby_names: every commit then waits
// for a standby that is not there, and every press on every kiosk fails after its time-out.
Problem commitsWaitingProblem(const std::string& server, const std::string& standbyNames) {
    return {Problem::Kind::CommitsWaiting, server, std::nullopt, 0,
            "на сервере выборов " + server +
                " каждая запись ждёт подтверждения резервного сервера (synchronous_standby_names "
                "= '" +
                standbyNames +
                "'), а ни один резервный сервер не подключён: ни отметка, ни голос не будут "
                "записаны. Запустите резервный сервер или очистите synchronous_standby_names "
                "(ALTER SYSTEM SET synchronous_standby_names = ''; SELECT pg_reload_conf())"};
}

}  // namespace

ElectionState readElectionState(ServerElection& election, std::string_view exePath) {
    const ServerSnapshot snapshot = election.snapshot();
    ElectionState state;
    state.folder = ExtractFilePath(exePath);
    state.server = election.serverLabel();
    state.voters = snapshot.voters;
    state.listsVersion = snapshot.listsVersion;
    state.polls = election.readPollsState();
    const auto place = [&](PostId) { return "сервер выборов " + state.server; };
    fillAndCheckPosts(state, snapshot.lists, snapshot.counts, place, place);
    // The kiosks would show their ballots' own captions for names.
    const bool anyName = std::ranges::any_of(snapshot.lists, [](const auto& post) {
        return std::ranges::any_of(post, [](const auto& name) { return name.has_value(); });
    });
    if (!anyName) {
        // One problem for the server, not one for each of its six posts.
        std::erase_if(state.problems, [](const Problem& problem) {
            return problem.kind == Problem::Kind::PostWithoutList;
        });
        state.problems.push_back({Problem::Kind::NoListsOnServer, state.server, std::nullopt, 0,
                                  "на сервере выборов " + state.server +
                                      " не задан ни один список кандидатов: загрузите их "
                                      "(urna-operator lists import) или задайте на страницах "
                                      "настроек киоска"});
    }
    // The counts are read: a server that cannot say whether commits wait (a schema from before
    // the question) is one more problem, not the end of the status.
    try {
        if (const CommitWait wait = election.commitWait(); wait.blocked())
            state.problems.push_back(commitsWaitingProblem(state.server, wait.standbyNames));
    } catch (const Error& error) {
        state.problems.push_back(
            {Problem::Kind::CommitsWaiting, state.server, std::nullopt, 0, error.message()});
    }
    checkSettingsFile(state, exePath);
    return state;
}

}  // namespace urna::server
