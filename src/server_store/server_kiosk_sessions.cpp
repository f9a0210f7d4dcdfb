// The kiosks' sessions on the server, which the operator lists and may end.
#include "server_store/server_election.h"

namespace urna::server {

// Columns are read by position, so the SELECT list and the indexes below must change together.
std::vector<KioskSession> ServerElection::kioskSessions() {
    const ServerResult result = operatorSession().run(
        "SELECT pid, login, client_address, started_at, state, idle_in_transaction_seconds "
        "FROM urna.kiosk_sessions()");
    std::vector<KioskSession> sessions;
    for (int row = 0; row < result.rows(); ++row) {
        KioskSession session;
        session.pid = static_cast<int>(result.integer(row, 0));
        session.login = result.text(row, 1);
        // NULL has to be tested first: it leaves the optional empty, which keeps "no address"
        // distinct from an empty text.
        if (!result.isNull(row, 2))
            session.clientAddress = std::string(result.text(row, 2));
        session.startedAt = result.integer(row, 3);
        session.state = result.text(row, 4);
        // Likewise, an empty optional means not idling in a transaction, while 0 means it has just
        // begun to.
        if (!result.isNull(row, 5))
            session.idleInTransactionSeconds = result.integer(row, 5);
        sessions.push_back(std::move(session));
    }
    return sessions;
}

// The pid travels as text and the statement casts it back to integer. A NULL login gives
// NoKioskSession; a login with ended false gives StillRunning.
EndedSession ServerElection::endKioskSession(int pid) {
    const ServerResult result = operatorSession().run(
        "SELECT login IS NOT NULL, ended FROM urna.end_kiosk_session($1::integer)",
        {std::to_string(pid)});
    // Tested before the second column, since ended matters only when a kiosk's session was found.
    if (!result.boolean(0, 0))
        return EndedSession::NoKioskSession;
    return result.boolean(0, 1) ? EndedSession::Ended : EndedSession::StillRunning;
}

}  // namespace urna::server
