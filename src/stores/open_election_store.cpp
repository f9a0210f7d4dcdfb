/*
 * Builds one of two stores, handing either the kiosk's path as its own string.
 */
#include "stores/open_election_store.h"

#include <optional>
#include <string>

#include "folder_store/folder_election.h"
#include "folder_store/operator_settings.h"
#include "server_store/server_election.h"

namespace urna {

std::unique_ptr<ElectionStore> openElectionStore(std::string_view exePath) {
    // Tests whether a string was returned, not what it holds; an exception here leaves no store
    // built.
    if (const std::optional<std::string> conninfo = readServerConninfo(exePath))
        return std::make_unique<server::ServerElection>(*conninfo, std::string(exePath));
    return std::make_unique<FolderElection>(std::string(exePath));
}

}  // namespace urna
