/*
 * Chooses where the election is kept: a connection string, even an empty one, selects the server,
 * and none selects the kiosk folder. The caller owns the store.
 */
#include "election/open_election_store.h"

#include <optional>
#include <string>

#include "election/folder_election.h"
#include "election/operator_settings.h"
#include "election/server/server_election.h"

namespace urna {

std::unique_ptr<ElectionStore> openElectionStore(std::string_view exePath) {
    if (const std::optional<std::string> conninfo = readServerConninfo(exePath))
        return std::make_unique<server::ServerElection>(*conninfo, std::string(exePath));
    return std::make_unique<FolderElection>(std::string(exePath));
}

}  // namespace urna
