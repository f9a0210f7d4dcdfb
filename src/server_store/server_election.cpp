#include "server_store/server_election.h"

#include <sodium.h>

#include <utility>

#include "base/case_fold.h"
#include "base/codec.h"
#include "base/error.h"
#include "base/ini_file.h"
#include "server_store/server_errors.h"
#include "server_store/server_schema.h"
#include "server_store/text_array.h"

namespace urna::server {
namespace {

// Posts are numbered on the server 1 to 6 in catalogue order.
int postNumber(PostId post) {
    return static_cast<int>(post) + 1;
}

std::string pagePostsArray(ElectionPage page) {
    const std::array<PostId, 2> posts = postsOf(page);
    return "{" + std::to_string(postNumber(posts[0])) + "," + std::to_string(postNumber(posts[1])) +
           "}";
}

// The side of the page that a post number from the server belongs to, if any.
std::optional<int> sideOnPage(ElectionPage page, long long number) {
    for (const Side side : kSides) {
        if (postNumber(postAt(page, side)) == number)
            return sideIndex(side);
    }
    return std::nullopt;
}

// A random token in bytea's hex input form.
std::string newToken() {
    if (sodium_init() < 0)
        throw Error("Cannot start the random number generator");
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token = "\\x";
    for (const unsigned char byte : bytes) {
        token += kHex[byte >> 4];
        token += kHex[byte & 0xF];
    }
    return token;
}

std::string foldedName(std::string_view utf8Name) {
    std::string folded;
    foldCaseUtf8(utf8Name, folded);
    return folded;
}

constexpr const char* kAllPosts = "{1,2,3,4,5,6}";

// Lists given in catalogue order, each with its post.
std::vector<std::pair<PostId, const CandidateList*>> allPosts(
    const std::array<const CandidateList*, 6>& lists) {
    std::vector<std::pair<PostId, const CandidateList*>> posts;
    for (size_t i = 0; i < lists.size(); ++i)
        posts.emplace_back(static_cast<PostId>(i), lists[i]);
    return posts;
}

// A page's two lists, each with its post.
std::vector<std::pair<PostId, const CandidateList*>> pagePosts(
    ElectionPage page, const std::array<const CandidateList*, 2>& lists) {
    std::vector<std::pair<PostId, const CandidateList*>> posts;
    for (const Side side : kSides)
        posts.emplace_back(postAt(page, side), lists[sideIndex(side)]);
    return posts;
}

// The given lists' posts as an array literal ("{1,2}") and their names in that order, as the store
// functions take them; no names when no list is given.
std::pair<std::string, std::vector<std::string>> storeArguments(
    const std::vector<std::pair<PostId, const CandidateList*>>& lists) {
    std::string posts = "{";
    std::vector<std::string> names;
    for (const auto& [post, list] : lists) {
        if (!list)
            continue;
        if (posts.size() > 1)
            posts += ',';
        posts += std::to_string(postNumber(post));
        // Kept as the kiosk folder keeps them: a name reads back as its candidate file gives it.
        for (const std::string& name : *list)
            names.push_back(cp1251ToUtf8(iniValueAsRead(name)));
    }
    posts += '}';
    return {std::move(posts), std::move(names)};
}

// The post's index and the slot in a row's columns column and column + 1, if they are a post and
// slot this program knows.
std::optional<std::pair<size_t, int>> postAndSlot(const ServerResult& result, int row,
                                                  int column = 0) {
    if (result.isNull(row, column) || result.isNull(row, column + 1))
        return std::nullopt;
    const long long post = result.integer(row, column);
    const long long slot = result.integer(row, column + 1);
    if (post < 1 || post > 6 || slot < 1 || slot > kSlotCount)
        return std::nullopt;
    return std::pair{static_cast<size_t>(post - 1), static_cast<int>(slot)};
}

}  // namespace

ServerElection::ServerElection(std::string conninfo, std::string exePath)
    : m_conninfo(std::move(conninfo)), m_exePath(std::move(exePath)), m_kiosk(m_conninfo) {}

ServerElection::~ServerElection() = default;

bool ServerElection::signInOperator(std::string_view cp1251Login, std::string_view password) {
    // A new sign-in, right or wrong, ends the session before it.
    m_operator.reset();
    // libpq takes an empty login for the system user, an empty password for "look in the
    // password file", and both up to a NUL only: none of that is what the operator typed.
    if (cp1251Login.empty() || password.empty() ||
        cp1251Login.find('\0') != std::string_view::npos ||
        password.find('\0') != std::string_view::npos) {
        return false;
    }
    auto session = std::make_unique<ServerConnection>(
        m_conninfo, Credentials{cp1251ToUtf8(cp1251Login), std::string(password)});
    if (!session->signIn())
        return false;
    // A login the server lets in without the operators' rights (a kiosk's own) is no sign-in.
    if (!session->run("SELECT pg_has_role($1::name, 'USAGE')", {kOperatorGroup}).boolean(0, 0))
        return false;
    m_operator = std::move(session);
    return true;
}

void ServerElection::endOperatorSession() {
    m_operator.reset();
}

ServerConnection& ServerElection::operatorSession() {
    if (!m_operator)
        throw Error(operatorOnlyMessage(serverLabel()));
    return *m_operator;
}

namespace {

// A row of read_lists (post, slot, name from column) into the page's names.
void takeName(const ServerResult& result, int row, int column, ElectionPage page,
              PageCandidates& names) {
    if (result.isNull(row, column))
        return;
    const std::optional<int> side = sideOnPage(page, result.integer(row, column));
    const long long slot = result.integer(row, column + 1);
    if (side && slot >= 1 && slot <= kSlotCount)
        names[*side][slot - 1] = utf8ToCp1251(result.text(row, column + 2));
}

// A row of read_counts (post, slot from column, the count at countColumn) into the page's reads.
void takeCount(const ServerResult& result, int row, int column, int countColumn, ElectionPage page,
               PageTallyReads& reads) {
    const std::optional<int> side = sideOnPage(page, result.integer(row, column));
    const long long slot = result.integer(row, column + 1);
    if (!side || slot < 1 || slot > kSlotCount)
        return;
    TallyRead& read = reads[*side][slot - 1];
    read.kind = TallyRead::Kind::Number;
    read.value = static_cast<int32_t>(result.integer(row, countColumn));
}

}  // namespace

int64_t ServerElection::readCandidates(ElectionPage page, PageCandidates& names) {
    const ServerResult result = m_kiosk.run(
        "SELECT post, slot, name, lists_version FROM urna.read_lists($1)", {pagePostsArray(page)});
    int64_t version = 0;
    for (int row = 0; row < result.rows(); ++row) {
        version = result.integer(row, 3);
        takeName(result, row, 0, page, names);
    }
    return version;
}

PageTallyReads ServerElection::readTallies(ElectionPage page) {
    ServerConnection& reader = m_operator ? *m_operator : m_kiosk;
    const ServerResult result =
        reader.run("SELECT post, slot, count FROM urna.read_counts($1)", {pagePostsArray(page)});
    PageTallyReads reads;
    for (int row = 0; row < result.rows(); ++row)
        takeCount(result, row, 0, 2, page, reads);
    return reads;
}

PageTallyReads ServerElection::readCandidatesAndTallies(ElectionPage page, PageCandidates& names) {
    ServerConnection& reader = m_operator ? *m_operator : m_kiosk;
    // One statement sees one moment: the names and the counts belong together.
    const ServerResult result = reader.run(
        "SELECT false AS is_count, post, slot, name, NULL::integer FROM urna.read_lists($1) "
        "UNION ALL SELECT true, post, slot, NULL, count FROM urna.read_counts($1)",
        {pagePostsArray(page)});
    PageTallyReads reads;
    for (int row = 0; row < result.rows(); ++row) {
        if (result.boolean(row, 0))
            takeCount(result, row, 1, 4, page, reads);
        else
            takeName(result, row, 1, page, names);
    }
    return reads;
}

int64_t ServerElection::listsVersion() {
    return m_kiosk.run("SELECT urna.lists_version()").integer(0, 0);
}

ElectionStore::CheckIn ServerElection::checkIn(std::string_view utf8Name) {
    return checkInReading(utf8Name, std::nullopt).checkIn;
}

ElectionStore::CheckInWithLists ServerElection::checkInShowing(std::string_view utf8Name,
                                                               int64_t shownListsVersion) {
    return checkInReading(utf8Name, shownListsVersion);
}

ElectionStore::CheckInWithLists ServerElection::checkInReading(
    std::string_view utf8Name, std::optional<int64_t> shownListsVersion) {
    // A second name before the reset (or a reset that could not tell the server): the ballot of
    // the name before is no one's now. Forgotten first, it ends in the check-in's statement (a
    // check-in refused leaves it on the server, where no kiosk holds it).
    const std::optional<std::string> ended = std::exchange(m_ballot, std::nullopt);
    std::string folded = foldedName(utf8Name);
    if (!m_checkInInDoubt || m_checkInInDoubt->first != folded)
        m_checkInInDoubt.emplace(std::move(folded), newToken());
    // The token stays until an answer comes: sent again, this attempt is known by it. The lists
    // are read as the statement begins, the check-in's version a moment later: they belong
    // together only when their versions agree. While the version is the one shown, a one-time
    // test of it keeps the lists from being read at all.
    std::string sql =
        "SELECT false, accepted, lists_version, on_roll, ballot, NULL::smallint, NULL::smallint, "
        "NULL::text FROM urna.check_in_voter($1, $2, $3)";
    std::vector<std::optional<std::string>> params{rollKey(utf8Name), m_checkInInDoubt->first,
                                                   m_checkInInDoubt->second};
    if (ended) {
        params.push_back(*ended);
        sql += " CROSS JOIN urna.end_ballot($" + std::to_string(params.size()) + "::bytea)";
    }
    if (shownListsVersion) {
        params.emplace_back(kAllPosts);
        params.emplace_back(std::to_string(*shownListsVersion));
        const std::string shown = "$" + std::to_string(params.size()) + "::bigint";
        sql +=
            " UNION ALL SELECT true, NULL, lists_version, NULL, NULL, post, slot, name "
            "FROM urna.read_lists($" +
            std::to_string(params.size() - 1) +
            "::smallint[]) WHERE (SELECT urna.lists_version()) <> " + shown +
            " AND lists_version <> " + shown;
    }
    const ServerResult result = m_kiosk.run(sql, params);
    m_checkInInDoubt.reset();
    CheckInWithLists reply;
    CheckIn& checkIn = reply.checkIn;
    StoredLists lists;
    std::optional<int64_t> listsVersion;
    for (int row = 0; row < result.rows(); ++row) {
        if (result.boolean(row, 0)) {
            listsVersion = result.integer(row, 2);
            if (const auto at = postAndSlot(result, row, 5))
                lists[at->first][at->second - 1] = utf8ToCp1251(result.text(row, 7));
            continue;
        }
        checkIn = {result.boolean(row, 1), result.integer(row, 2), result.boolean(row, 3)};
        if (checkIn.accepted && !result.isNull(row, 4))
            m_ballot = std::string(result.text(row, 4));
    }
    if (listsVersion && *listsVersion == checkIn.listsVersion)
        reply.lists = std::move(lists);
    return reply;
}

void ServerElection::endBallot() {
    if (!m_ballot)
        return;
    // Forgotten first: whatever the server answers, this kiosk casts nothing more on it.
    const std::string ballot = std::move(*m_ballot);
    m_ballot.reset();
    m_kiosk.run("SELECT urna.end_ballot($1)", {ballot});
}

ElectionStore::Vote ServerElection::castVote(PostId post, int slot, int64_t listsVersion) {
    // A function in FROM runs once. The counts are read as the statement began, before the vote
    // it adds (a stable function sees no change made later in its own statement): a row for each
    // counter of the post, or one without a counter when the post has none yet. Without a ballot
    // the server refuses the vote.
    const ServerResult result = m_kiosk.run(
        "SELECT v.counted, c.slot, c.count "
        "FROM urna.count_vote($1::bytea, $2::smallint, $3::smallint, $4::bigint) v(counted) "
        "LEFT JOIN urna.read_counts(ARRAY[$2]::smallint[]) c ON true",
        {m_ballot, std::to_string(postNumber(post)), std::to_string(slot),
         std::to_string(listsVersion)});
    Vote vote;
    vote.outcome = result.boolean(0, 0) ? VoteOutcome::Counted : VoteOutcome::CountedBefore;
    for (int row = 0; row < result.rows(); ++row) {
        if (result.isNull(row, 1))
            continue;
        const long long counter = result.integer(row, 1);
        if (counter >= 1 && counter <= kSlotCount)
            vote.counts[counter - 1] = static_cast<int32_t>(result.integer(row, 2));
    }
    if (vote.outcome == VoteOutcome::Counted)
        ++vote.counts[slot - 1];
    return vote;
}

int64_t ServerElection::storeLists(ElectionPage page,
                                   const std::array<const CandidateList*, 2>& lists) {
    return *storePostLists(pagePosts(page, lists), false);
}

ElectionStore::PageListsStored ServerElection::storeListsReadingBack(
    ElectionPage page, const std::array<const CandidateList*, 2>& lists, PageCandidates& names) {
    const auto [postsArray, postNames] = storeArguments(pagePosts(page, lists));
    if (postNames.empty())
        return {storeLists(page, lists), false};
    const ServerResult result = operatorSession().run(
        "SELECT post, slot, name, lists_version FROM urna.store_lists_read_back($1, $2, $3)",
        {postsArray, textArrayLiteral(postNames), pagePostsArray(page)});
    PageListsStored stored;
    // A store has rows for its posts; without them the ballot reads the names itself.
    stored.namesRead = result.rows() > 0;
    for (int row = 0; row < result.rows(); ++row) {
        stored.listsVersion = result.integer(row, 3);
        takeName(result, row, 0, page, names);
    }
    return stored;
}

int64_t ServerElection::storeAllLists(const std::array<const CandidateList*, 6>& lists) {
    return *storePostLists(allPosts(lists), false);
}

bool ServerElection::storeListsBeforeVoting(const std::array<const CandidateList*, 6>& lists) {
    return storePostLists(allPosts(lists), true).has_value();
}

std::optional<int64_t> ServerElection::storePostLists(
    const std::vector<std::pair<PostId, const CandidateList*>>& lists, bool beforeVotingOnly) {
    const auto [posts, names] = storeArguments(lists);
    if (names.empty())
        return operatorSession().run("SELECT urna.lists_version()").integer(0, 0);
    // (A NUL in a name is refused with the rest of the text by the connection.)
    if (!beforeVotingOnly) {
        return operatorSession()
            .run("SELECT urna.store_lists($1, $2)", {posts, textArrayLiteral(names)})
            .integer(0, 0);
    }
    // One statement: the check sees the election as the statement starts, and the store follows
    // in the same transaction. A check-in committed in between is not seen; that voter's ballot,
    // opened on the old lists' version, is refused and cast again on the new lists, as after a
    // setup page's store. A vote could only slip in if its check-in did and the voter chose within
    // that same moment.
    const ServerResult result = operatorSession().run(
        "SELECT CASE WHEN (SELECT voters FROM urna.election_status()) = 0 AND NOT EXISTS "
        "(SELECT FROM urna.read_counts($3::smallint[]) c WHERE c.count <> 0) "
        "THEN urna.store_lists($1, $2) END",
        {posts, textArrayLiteral(names), kAllPosts});
    if (result.isNull(0, 0))
        return std::nullopt;
    return result.integer(0, 0);
}

int ServerElection::newElection(bool keepLists) {
    return static_cast<int>(operatorSession()
                                .run("SELECT urna.new_election($1)", {keepLists ? "true" : "false"})
                                .integer(0, 0));
}

ServerStatus ServerElection::status() {
    const ServerResult result = operatorSession().run(
        "SELECT voters, lists_version, archived_elections FROM urna.election_status()");
    return {result.integer(0, 0), result.integer(0, 1), result.integer(0, 2)};
}

ServerSnapshot ServerElection::snapshot() {
    // One statement, one snapshot: a vote counted while it runs is either in both the counts and
    // the voters or in neither, so no post shows more votes than voters by chance.
    const ServerResult result = operatorSession().run(
        "SELECT 'n', post, slot, name, lists_version FROM urna.read_lists($1::smallint[]) "
        "UNION ALL SELECT 'c', post, slot, NULL, count FROM urna.read_counts($1::smallint[]) "
        "UNION ALL SELECT 's', NULL, NULL, NULL, voters FROM urna.election_status() "
        "UNION ALL SELECT 'v', NULL, NULL, NULL, urna.schema_version() "
        "UNION ALL SELECT 'k', NULL, NULL, login, check_ins FROM urna.kiosk_check_ins()",
        {kAllPosts});
    ServerSnapshot snapshot;
    for (int row = 0; row < result.rows(); ++row) {
        const std::string_view kind = result.text(row, 0);
        if (kind == "s") {
            snapshot.voters = result.integer(row, 4);
            continue;
        }
        if (kind == "v") {
            snapshot.schemaVersion = static_cast<int>(result.integer(row, 4));
            continue;
        }
        if (kind == "k") {
            snapshot.checkInsByLogin.emplace_back(result.text(row, 3), result.integer(row, 4));
            continue;
        }
        if (kind == "n")
            snapshot.listsVersion = result.integer(row, 4);
        const auto at = postAndSlot(result, row, 1);
        if (!at)
            continue;
        if (kind == "n") {
            snapshot.lists[at->first][at->second - 1] = utf8ToCp1251(result.text(row, 3));
        } else {
            TallyRead& read = snapshot.counts[at->first][at->second - 1];
            read.kind = TallyRead::Kind::Number;
            read.value = static_cast<int32_t>(result.integer(row, 4));
        }
    }
    m_snapshotSchemaVersion = snapshot.schemaVersion;
    m_snapshotCheckIns = snapshot.checkInsByLogin;
    return snapshot;
}

int ServerElection::schemaVersion() {
    try {
        return static_cast<int>(m_kiosk.run("SELECT urna.schema_version()").integer(0, 0));
    } catch (const Error&) {
        // A schema without the function is one of before version 6, if the lists can be read.
        m_kiosk.run("SELECT urna.lists_version()");
        return 0;
    }
}

namespace {

ElectionStore::PollsState pollsStateOf(const ServerResult& result) {
    ElectionStore::PollsState state;
    state.closed = result.boolean(0, 0);
    if (!result.isNull(0, 1))
        state.changedAt = result.integer(0, 1);
    return state;
}

}  // namespace

ElectionStore::PollsState ServerElection::readPollsState() {
    return pollsStateOf(m_kiosk.run("SELECT closed, changed_at FROM urna.polls_state()"));
}

ElectionStore::PollsWithPage ServerElection::readPollsWithPage(ElectionPage page,
                                                               PageCandidates& names) {
    ServerConnection& reader = m_operator ? *m_operator : m_kiosk;
    const ServerResult result = reader.run(
        "SELECT 'p', NULL::smallint, NULL::smallint, NULL::text, changed_at, closed "
        "FROM urna.polls_state() "
        "UNION ALL SELECT 'n', post, slot, name, NULL, NULL FROM urna.read_lists($1) "
        "UNION ALL SELECT 'c', post, slot, NULL, count, NULL FROM urna.read_counts($1)",
        {pagePostsArray(page)});
    PollsWithPage read;
    read.tallies.emplace();
    for (int row = 0; row < result.rows(); ++row) {
        const std::string_view kind = result.text(row, 0);
        if (kind == "p") {
            read.polls.closed = result.boolean(row, 5);
            if (!result.isNull(row, 4))
                read.polls.changedAt = result.integer(row, 4);
        } else if (kind == "n") {
            takeName(result, row, 1, page, names);
        } else {
            takeCount(result, row, 1, 4, page, *read.tallies);
        }
    }
    return read;
}

ElectionStore::PollsState ServerElection::setPollsClosed(bool closed) {
    return pollsStateOf(operatorSession().run("SELECT closed, changed_at FROM urna.set_polls($1)",
                                              {closed ? "true" : "false"}));
}

StoredLists ServerElection::readStoredLists() {
    ServerConnection& session = m_operator ? *m_operator : m_kiosk;
    const ServerResult result =
        session.run("SELECT post, slot, name FROM urna.read_lists($1)", {kAllPosts});
    StoredLists lists;
    for (int row = 0; row < result.rows(); ++row) {
        if (const auto at = postAndSlot(result, row))
            lists[at->first][at->second - 1] = utf8ToCp1251(result.text(row, 2));
    }
    return lists;
}

}  // namespace urna::server
