// A primary with a synchronous standby: what the server says of its standbys, through the schema's
// function urna.commit_wait (the kiosk and operator logins cannot read the replication statistics
// themselves).
#pragma once

#include <string>

namespace urna::server {

class ServerConnection;

struct CommitWait {
    bool inRecovery = false;   // a standby (or a primary still recovering)
    std::string standbyNames;  // synchronous_standby_names, "" when commits wait for no standby
    int standbysInSync = 0;    // synchronous standbys streaming now
    // Every commit waits, and waits for good: a standby is named and none is attached.
    bool blocked() const { return !inRecovery && !standbyNames.empty() && standbysInSync == 0; }
};

// Asks the server over the connection.
CommitWait readCommitWait(ServerConnection& connection);

}  // namespace urna::server
