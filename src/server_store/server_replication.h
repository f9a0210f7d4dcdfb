// A primary with a synchronous standby: what the server says of its standbys, and the function of
// the schema that says it to the kiosk and operator logins, which cannot read the replication
// statistics themselves.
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

// Creates (or replaces) the function, the schema owner's, and lets the kiosk and
// operator groups call it. Part of serverInit, after the schema's own script.
void initCommitWait(ServerConnection& admin);

// Asks the server over the connection.
CommitWait readCommitWait(ServerConnection& connection);

}  // namespace urna::server
