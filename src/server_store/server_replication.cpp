#include "server_store/server_replication.h"

#include "server_store/server_connection.h"
#include "server_store/server_election.h"

namespace urna::server {
namespace {

// The replication statistics show a standby's state to pg_read_all_stats only: the schema's owner,
// which no login can become, reads them in this function, which tells the logins no more than
// whether commits wait. A session that commits without waiting (synchronous_commit off or local)
// waits for no standby.
constexpr const char* kScript = R"sql(
BEGIN;
GRANT pg_read_all_stats TO urna_owner;
SET LOCAL ROLE urna_owner;
CREATE OR REPLACE FUNCTION urna.commit_wait(OUT standby_names text, OUT standbys_in_sync integer)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT CASE WHEN current_setting('synchronous_commit') IN ('off', 'local') THEN ''
                ELSE current_setting('synchronous_standby_names') END,
           (SELECT count(*)::integer FROM pg_stat_replication
                WHERE sync_state IN ('sync', 'quorum') AND state = 'streaming')
$$;
REVOKE ALL ON FUNCTION urna.commit_wait() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION urna.commit_wait() TO urna_kiosk, urna_operator;
COMMIT;
)sql";

}  // namespace

void initCommitWait(ServerConnection& admin) {
    admin.runScript(kScript);
}

CommitWait readCommitWait(ServerConnection& connection) {
    const ServerResult result = connection.run(
        "SELECT pg_is_in_recovery(), w.standby_names, w.standbys_in_sync "
        "FROM urna.commit_wait() w");
    return {result.boolean(0, 0), std::string(result.text(0, 1)),
            static_cast<int>(result.integer(0, 2))};
}

CommitWait ServerElection::commitWait() {
    return readCommitWait(m_operator ? *m_operator : m_kiosk);
}

}  // namespace urna::server
