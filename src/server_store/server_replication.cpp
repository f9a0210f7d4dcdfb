/*
 * Asks a server in one statement whether it is recovering and which standbys its commits wait for;
 * commitWait only chooses the connection.
 */
#include "server_store/server_replication.h"

#include "server_store/server_connection.h"
#include "server_store/server_election.h"

namespace urna::server {
CommitWait readCommitWait(ServerConnection& connection) {
    const ServerResult result = connection.run(
        "SELECT pg_is_in_recovery(), w.standby_names, w.standbys_in_sync "
        "FROM urna.commit_wait() w");
    // Filled by position, so CommitWait's field order matters here.
    return {result.boolean(0, 0), std::string(result.text(0, 1)),
            static_cast<int>(result.integer(0, 2))};
}

CommitWait ServerElection::commitWait() {
    return readCommitWait(m_operator ? *m_operator : m_kiosk);
}

}  // namespace urna::server
