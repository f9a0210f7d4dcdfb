// The shared election on a PostgreSQL server: the election store of every kiosk that has a server
// set, and what urna-operator asks of the server. Each operation is one round trip (one statement,
// hence one transaction). Candidate names are windows-1251 in memory and UTF-8 text on the server;
// voter names are UTF-8 in both. Every failure raises urna::Error with a Russian message naming
// the server; after one, the next call connects again, so a kiosk goes on once the server is back.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "election/catalogue.h"
#include "election/counts.h"
#include "election/election_store.h"
#include "server_store/server_connection.h"
#include "server_store/server_replication.h"

namespace urna::server {

// The whole election as one statement reads it, so every part belongs to the same moment.
struct ServerSnapshot {
    StoredLists lists;
    std::array<std::array<TallyRead, kSlotCount>, 6> counts;  // a slot without a counter: Missing
    int64_t voters = 0;                                       // names checked in
    int64_t listsVersion = 0;
    int schemaVersion = 0;
    // Each kiosk login's check-ins in this election, by login (UTF-8).
    std::vector<std::pair<std::string, int64_t>> checkInsByLogin;
};

struct ServerStatus {
    int64_t voters = 0;  // names checked in
    int64_t listsVersion = 0;
    int64_t archivedElections = 0;
};

// A session of a kiosk's login on the election's database, as the operator sees it: never what it
// runs.
struct KioskSession {
    int pid = 0;  // the server process's id, which endKioskSession takes
    std::string login;
    std::optional<std::string> clientAddress;  // none over the server's own socket
    int64_t startedAt = 0;                     // Unix time
    std::string state;  // pg_stat_activity's: "idle", "active", "idle in transaction", ...
    std::optional<int64_t> idleInTransactionSeconds;  // while it idles with a transaction open
};

enum class EndedSession { NoKioskSession, Ended, StillRunning };

class ServerElection : public ElectionStore {
public:
    // The kiosk's connection string (no password in it: see checkKioskConninfo) and the path of
    // the kiosk's executable, whose settings file beside it the election's state checks. Nothing
    // connects until the first operation.
    explicit ServerElection(std::string conninfo, std::string exePath = {});
    ~ServerElection() override;

    // The servers the kiosk's connection string lists, as its last connection took them.
    const std::vector<ServerHost>& listedHosts() const { return m_kiosk.listedHosts(); }
    // The server the operator's session reached while there is one, else the kiosk's.
    const std::string& serverLabel() const {
        return m_operator ? m_operator->serverLabel() : m_kiosk.serverLabel();
    }

    // A post without a stored list keeps the reader's names, as readPageCandidates does.
    int64_t readCandidates(ElectionPage page, PageCandidates& names) override;
    // A slot without a counter on the server reads as Missing (0 votes). Read in the operator's
    // session while there is one: while the polls are open the server gives a kiosk's login no
    // counts, and they read as Missing.
    PageTallyReads readTallies(ElectionPage page) override;
    // Both in one statement, with the reader of readTallies.
    PageTallyReads readCandidatesAndTallies(ElectionPage page, PageCandidates& names) override;
    bool sharedByKiosks() const override { return true; }
    // Accepted exactly once over all kiosks and letter cases (the folded name is the key; with a
    // roll on the server, the roll's key); the server refuses it once the polls are closed, and
    // when this kiosk's login checked a name in less than its interval before. An accepted
    // check-in holds the server's ballot for the votes that follow; a ballot still held ends in
    // the same statement.
    CheckIn checkIn(std::string_view utf8Name) override;
    // The same statement reads the six posts' lists, unless they are still those of
    // shownListsVersion.
    CheckInWithLists checkInShowing(std::string_view utf8Name, int64_t shownListsVersion) override;
    // Adds one vote of the held ballot on the server, in the statement that reads the post's
    // counts: the answer holds every kiosk's votes that the server had counted when the vote came,
    // and this one (while the polls are open, and no operator is signed in, this one alone).
    // Refused when any list changed since listsVersion, without a ballot, and on an empty slot;
    // past 2147483647 "Integer overflow". A post the ballot voted on before: CountedBefore.
    Vote castVote(PostId post, int slot, int64_t listsVersion) override;
    void endBallot() override;
    // Every vote was counted as it was cast: a ballot page's close has nothing left to store.
    void closeBallotPage(ElectionPage) override {}
    // The operator's session only. Zeroes the stored posts' counts on the server in the same
    // transaction; the page's other post keeps its counts.
    int64_t storeLists(ElectionPage page,
                       const std::array<const CandidateList*, 2>& lists) override;
    // The same, and the page's names read back in the statement that stores.
    PageListsStored storeListsReadingBack(ElectionPage page,
                                          const std::array<const CandidateList*, 2>& lists,
                                          PageCandidates& names) override;
    // Signs in to the server as the operator's own login (the string's user replaced, the
    // password sent in the handshake only and kept for this session's reconnections): false when
    // the server refuses the login or password or the login is no operator's, an error when it
    // cannot be asked. A new sign-in, right or wrong, ends the session before it.
    bool signInOperator(std::string_view cp1251Login, std::string_view password) override;
    void endOperatorSession() override;
    PollsState readPollsState() override;
    // One statement: the polls' state, the page's names and the counts the caller may read (a
    // kiosk's login, none while the polls are open).
    PollsWithPage readPollsWithPage(ElectionPage page, PageCandidates& names) override;
    // The operator's session only; the server keeps the time of the change.
    PollsState setPollsClosed(bool closed) override;

    int64_t listsVersion();
    // The operator's session only: storeLists for the six posts at once in catalogue order (a
    // lists import), nullptr keeping a post's list and counts; returns the new version.
    int64_t storeAllLists(const std::array<const CandidateList*, 6>& lists);
    // The operator's session only: moves the election into the archive tables (nothing is
    // deleted); returns the archive's number.
    int newElection(bool keepLists);
    ServerStatus status();
    // The operator's session only (how many have checked in is no kiosk's to read). The schema's
    // version and the kiosk logins' check-ins of the last one are kept for placeLines.
    ServerSnapshot snapshot();
    // The server's schema version, as a kiosk reads it; 0 when the schema is older than the one
    // that tells (version 5 and before).
    int schemaVersion();
    // The six posts' stored names, as a kiosk reads them (in the operator's session once there
    // is one).
    StoredLists readStoredLists() override;

    // The verbs of urna-operator, in server_election_operator.cpp but for storeListsBeforeVoting,
    // which stays beside storeAllLists. The state is the operator's only, read in one snapshot.
    ElectionState readElectionState() override;
    bool operatorReadsElection() const override { return true; }
    // The operator's session only: storeAllLists while the election has neither a check-in nor a
    // vote, checked in the same transaction.
    bool storeListsBeforeVoting(const std::array<const CandidateList*, 6>& lists) override;
    // Moves the election into the archive tables in one transaction; stamp plays no part.
    NewElection startNewElection(bool keepLists, std::string_view stamp) override;
    std::string newElectionFailedText() const override;
    std::string signInRefusedText() const override;
    std::vector<std::string> placeLines(const ElectionState& state) const override;
    std::string checkInsText(int64_t voters) const override;
    std::string listsAtText() const override;
    std::string listsToText() const override;

    // The voter roll, in server_voter_roll.cpp: the operator's session only. The kiosks' check-in
    // consults it on the server.
    std::optional<VoterRoll> readRoll() override;
    void storeRoll(const std::optional<VoterRoll>& roll) override;
    VoterLookup lookUpVoter(std::string_view utf8Name) override;

    // The kiosks' sessions, in server_kiosk_sessions.cpp: the operator's session only. A session
    // is a kiosk's when its login is in the kiosks' group and is no operator's or superuser's.
    std::vector<KioskSession> kioskSessions();
    // Ends one of kioskSessions' sessions by its pid, waiting a little for it to go; any other
    // session (an operator's, a superuser's, another database's) is left alone.
    EndedSession endKioskSession(int pid);
    // In server_replication.cpp: whether commits on the server wait for a standby, in the
    // operator's session while there is one.
    CommitWait commitWait();

private:
    ServerConnection& operatorSession();
    CheckInWithLists checkInReading(std::string_view utf8Name,
                                    std::optional<int64_t> shownListsVersion);
    std::optional<int64_t> storePostLists(
        const std::vector<std::pair<PostId, const CandidateList*>>& lists, bool beforeVotingOnly);

    std::string m_conninfo;
    std::string m_exePath;
    ServerConnection m_kiosk;
    std::unique_ptr<ServerConnection> m_operator;
    // The token of a check-in whose reply may have been lost: sending the same attempt again
    // counts it once, whatever happened to the first. (A vote sent again is known by its ballot.)
    std::optional<std::pair<std::string, std::string>> m_checkInInDoubt;  // folded name, token
    std::optional<std::string> m_ballot;  // the accepted check-in's, as bytea's text
    // The last snapshot's, for placeLines.
    int m_snapshotSchemaVersion = 0;
    std::vector<std::pair<std::string, int64_t>> m_snapshotCheckIns;
};

}  // namespace urna::server
