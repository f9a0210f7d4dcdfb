/*
 * Reads the settings for exePath once: a connection string found there makes a server election,
 * and its absence a folder election over exePath.
 */
#include "shell/store_choice.h"

#include <optional>

#include "election/folder_election.h"
#include "election/operator_settings.h"
#include "election/server/server_election.h"

namespace urna {

std::unique_ptr<ElectionStore> chooseElectionStore(const std::string& exePath) {
    if (const std::optional<std::string> conninfo = readServerConninfo(exePath))
        return std::make_unique<server::ServerElection>(*conninfo);
    return std::make_unique<FolderElection>(exePath);
}

}  // namespace urna
