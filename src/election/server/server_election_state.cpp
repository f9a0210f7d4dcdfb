/*
 * Builds the election's state from a single server snapshot, then checks the posts and the
 * settings file. The server's label must be set before fillAndCheckPosts, because the callback
 * naming each post's source reads it from state.
 */
#include "election/server/server_election_state.h"

#include "election/paths.h"

namespace urna::server {

ElectionState readElectionState(ServerElection& election, std::string_view exePath) {
    const ServerSnapshot snapshot = election.snapshot();
    ElectionState state;
    state.folder = ExtractFilePath(exePath);
    state.server = election.serverLabel();
    state.voters = snapshot.voters;
    state.listsVersion = snapshot.listsVersion;
    fillAndCheckPosts(state, snapshot.lists, snapshot.counts,
                      [&](PostId) { return "сервер выборов " + state.server; });
    checkSettingsFile(state, exePath);
    return state;
}

}  // namespace urna::server
