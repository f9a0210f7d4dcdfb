// The shared election on a PostgreSQL server: the operations the pages and urna-operator use, each
// one round trip (one statement, hence one transaction). Names are windows-1251 in memory and
// UTF-8 text on the server. Every failure raises urna::Error with a Russian message naming the
// server; after one, the next call connects again, so a kiosk goes on once the server is back.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "election/catalogue.h"
#include "election/page_files.h"
#include "election/server/server_connection.h"

namespace urna::server {

struct CheckIn {
    bool accepted = false;     // false: the name (in any letter case) checked in before
    int64_t listsVersion = 0;  // the lists' version at that moment
};

enum class VoteOutcome {
    Counted,
    // The reply to an earlier press for this post was lost, and that press was counted: the
    // voter's vote for the post is in, and this press adds nothing.
    CountedBefore,
};

struct ServerStatus {
    int64_t voters = 0;  // names checked in
    int64_t listsVersion = 0;
    int64_t archivedElections = 0;
};

class ServerElection {
public:
    // A kiosk's connection string (no password: see checkKioskConninfo).
    explicit ServerElection(std::string conninfo);
    // The operator's own sign-in to the server: the login (windows-1251, as the sign-in field
    // holds it) replaces the string's user and the password (UTF-8) is used for this connection
    // only. Connects at once, so a wrong login or password raises here.
    static std::unique_ptr<ServerElection> signIn(std::string conninfo,
                                                  std::string_view cp1251Login,
                                                  std::string password);

    const std::string& serverLabel() const { return m_connection.serverLabel(); }

    // Each slot's current name is the default: a post without a stored list keeps its names, as
    // readPageCandidates does. Returns the lists' version the names belong to.
    int64_t readCandidates(ElectionPage page, PageCandidates& names);
    // A slot without a stored counter reads as Missing (0 votes).
    PageTallyReads readTallies(ElectionPage page);
    int64_t listsVersion();

    // Checks in the folded name; accepted exactly once over all kiosks and letter cases.
    CheckIn checkIn(std::string_view cp1251Name);
    // Adds one vote for the slot (1 to 10), refused with a message when the lists changed since
    // the version the ballot shows. Past 2147483647 it raises "Integer overflow".
    VoteOutcome countVote(PostId post, int slot, int64_t listsVersion);

    // Operator only. Stores the lists given (nullptr: the post keeps its list and counts) and
    // zeroes the stored posts' counts, in one transaction; returns the new lists' version.
    int64_t storeLists(ElectionPage page, const std::array<const CandidateList*, 2>& lists);
    // Operator only. The same for the six posts at once, in catalogue order (a lists import).
    int64_t storeAllLists(const std::array<const CandidateList*, 6>& lists);
    // Operator only. Moves the election into the archive tables; returns the archive's number.
    int newElection(bool keepLists);
    // Operator only.
    ServerStatus status();

private:
    ServerElection(std::string conninfo, std::optional<Credentials> credentials);
    int64_t storePostLists(const std::vector<std::pair<PostId, const CandidateList*>>& lists);

    ServerConnection m_connection;
    // The tokens of a check-in and of votes whose replies were lost: sending the same attempt
    // again counts it once, whatever happened to the first.
    std::optional<std::pair<std::string, std::string>> m_checkInInDoubt;  // folded name, token
    std::map<PostId, std::string> m_votesInDoubt;
};

}  // namespace urna::server
