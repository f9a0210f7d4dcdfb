/*
 * Gives each test an election of its own and carries its reads and writes to either the kiosk
 * folder or a PostgreSQL database. On the server, the first use starts one shared cluster with a
 * prepared template, and each TestElection clones that template under a new number. Data then goes
 * in through an operator's store or, for counts, straight through SQL as the superuser. Reads open
 * a new store or connection each time, so they show what was stored and not what some open object
 * remembers.
 */
#include "support/test_election.h"

#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "base/codec.h"
#include "folder_store/folder_election.h"
#include "folder_store/operator_settings.h"
#include "folder_store/page_files.h"
#include "folder_store/paths.h"
#include "server_store/server_connection.h"
#include "server_store/server_election.h"
#include "server_store/server_schema.h"
#include "support/test_server.h"

namespace urna::test {
namespace {

constexpr const char* kKioskLogin = "kiosk1";
constexpr const char* kTemplate = "election_template";

// The cluster of this test program, started at the first test on the server and stopped at the
// program's end: a cluster per test would cost seconds each. Each test's election is a copy of a
// template that serverInit prepared once, which costs far less than preparing a database anew.
struct Cluster {
    // Declared before admin, so it is destroyed after it: the connection closes before the server
    // stops.
    TestServer server;
    std::unique_ptr<server::ServerConnection> admin;
    // Numbers the test databases: the first election on the server is election1, the next
    // election2.
    int databases = 0;

    Cluster() {
        // The order matters: createLogin puts a role into a group, which PostgreSQL refuses unless
        // the group exists, so the logins come after the first serverInit.
        server.createDatabase(kTemplate);
        {
            // The inner block closes this connection at its end. PostgreSQL will not copy a
            // template database while another session is connected to it.
            server::ServerConnection templateAdmin(server.adminConninfo(kTemplate));
            server::serverInit(templateAdmin);
        }
        server.createLogin(kKioskLogin, server::kKioskGroup, "kiosk-secret");
        server.createLogin(kTestOperatorLogin, server::kOperatorGroup, kTestOperatorPassword);
        {
            // Again, as the guide says: the kiosk's login made since gets its check-in clock. The
            // pages check voters in one after another without a pause.
            server::ServerConnection templateAdmin(server.adminConninfo(kTemplate));
            server::serverInit(templateAdmin);
            templateAdmin.run("UPDATE urna.settings SET check_in_interval = '0'");
        }
        // Connected to postgres and not to the template, since this connection stays open while
        // elections are cloned.
        admin = std::make_unique<server::ServerConnection>(server.adminConninfo("postgres"));
    }
};

// The pointer is set only once the constructor has succeeded, so after a failed start the next
// call tries again.
Cluster& cluster() {
    static std::unique_ptr<Cluster> started;
    if (!started)
        started = std::make_unique<Cluster>();
    return *started;
}

// The server's post numbers start at 1: the enum value 0 becomes "1".
std::string serverPost(PostId post) {
    return std::to_string(static_cast<int>(post) + 1);
}

}  // namespace

std::string storeKindName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Folder ? "Folder" : "Server";
}

// Names beyond the list's size are dropped, and an empty vector gives a list of empty-slot marks
// alone.
CandidateList listOf(const std::vector<std::string>& utf8Names) {
    CandidateList list;
    list.fill(std::string(kEmptySlot));
    for (size_t slot = 0; slot < utf8Names.size() && slot < list.size(); ++slot)
        list[slot] = utf8ToCp1251(utf8Names[slot]);
    return list;
}

// A folder election returns early, so it starts no cluster and its database name stays empty.
TestElection::TestElection(StoreKind kind) : m_kind(kind) {
    if (!onServer())
        return;
    Cluster& shared = cluster();
    m_database = "election" + std::to_string(++shared.databases);
    shared.admin->run("CREATE DATABASE " + m_database + " TEMPLATE " + kTemplate);
}

// The password comes from the password file, where createLogin recorded it. Calling this for a
// folder election would start the cluster.
std::string TestElection::kioskConninfo() const {
    TestServer& server = cluster().server;
    return server.conninfo() + " dbname=" + m_database + " user=" + kKioskLogin +
           " passfile=" + server.passwordFile();
}

StoreMaker TestElection::storeMaker() const {
    if (!onServer())
        return {};
    // The string is captured by value, so the maker still works after this TestElection is gone.
    // Its argument goes unused, as the connection string alone names the election.
    return [conninfo = kioskConninfo()](const std::string&) {
        return std::make_unique<server::ServerElection>(conninfo);
    };
}

std::unique_ptr<ElectionStore> TestElection::openStore(const KioskDir& dir) const {
    if (onServer())
        return std::make_unique<server::ServerElection>(kioskConninfo());
    return std::make_unique<FolderElection>(dir.exePath());
}

// Nothing to do on the server, where the cluster's constructor has already made the operator's
// login.
void TestElection::allowOperator(const KioskDir& dir) const {
    if (!onServer()) {
        storeOperatorSettings(operatorSettingsPath(dir.exePath()), utf8ToCp1251(kTestOperatorLogin),
                              kTestOperatorPassword);
    }
}

// Only the server store is signed in here; a folder store is returned just as openStore made it. A
// refused sign-in throws, so callers never go on with a store that lacks the operator's rights.
std::unique_ptr<ElectionStore> TestElection::openOperatorStore(const KioskDir& dir) const {
    std::unique_ptr<ElectionStore> store = openStore(dir);
    if (onServer() && !store->signInOperator(kTestOperatorLogin, kTestOperatorPassword))
        throw std::runtime_error("the test operator cannot sign in");
    return store;
}

void TestElection::putLists(const KioskDir& dir, ElectionPage page,
                            const std::array<const CandidateList*, 2>& lists) const {
    if (!onServer()) {
        writePageCandidates(dir.exePath(), page, lists);
        return;
    }
    // The temporary store lives until the end of this statement, so the operator's session does
    // not outlast the write.
    openOperatorStore(dir)->storeLists(page, lists);
}

void TestElection::setPolls(const KioskDir& dir, bool closed) const {
    openOperatorStore(dir)->setPollsClosed(closed);
}

void TestElection::putRoll(const KioskDir& dir, const std::optional<VoterRoll>& roll) const {
    const std::unique_ptr<ElectionStore> store = openStore(dir);
    if (onServer() && !store->signInOperator(kTestOperatorLogin, kTestOperatorPassword))
        throw std::runtime_error("the test operator cannot sign in");
    store->storeRoll(roll);
}

void TestElection::putCounts(const KioskDir& dir, ElectionPage page,
                             const PageTallies& counts) const {
    if (!onServer()) {
        writePageTallies(dir.exePath(), page, counts);
        return;
    }
    // The superuser writes the tables directly, because the counts are set outright and not
    // reached by casting votes.
    server::ServerConnection admin(cluster().server.adminConninfo(m_database));
    for (const Side side : kSides) {
        const PostId post = postAt(page, side);
        for (int slot = 1; slot <= kSlotCount; ++slot) {
            // The count is the base count and the votes' rows: the rows go, the base is set.
            admin.run("DELETE FROM urna.votes WHERE post = $1 AND slot = $2",
                      {serverPost(post), std::to_string(slot)});
            // Inserts or overwrites, as the slot may already have a base row. With three votes
            // cast and a wanted count of 7, the rows are gone and the base alone gives 7. Slots
            // run from 1 here but from 0 in the array, hence slot - 1.
            admin.run(
                "INSERT INTO urna.base_counts (post, slot, count) VALUES ($1, $2, $3) "
                "ON CONFLICT (post, slot) DO UPDATE SET count = EXCLUDED.count",
                {serverPost(post), std::to_string(slot),
                 std::to_string(counts[sideIndex(side)][slot - 1])});
        }
    }
}

PageTallies TestElection::storedCounts(const KioskDir& dir, ElectionPage page) const {
    const PageTallyReads reads = openOperatorStore(dir)->readTallies(page);
    PageTallies counts{};
    for (size_t side = 0; side < reads.size(); ++side) {
        for (size_t slot = 0; slot < reads[side].size(); ++slot) {
            const TallyRead& read = reads[side][slot];
            // An invalid count fails the test without ending it: the loop goes on and still copies
            // the value, so one run reports every bad slot of the page.
            EXPECT_NE(read.kind, TallyRead::Kind::Invalid) << read.text;
            counts[side][slot] = read.value;
        }
    }
    return counts;
}

PageCandidates TestElection::storedLists(const KioskDir& dir, ElectionPage page) const {
    PageCandidates names;
    // Filled beforehand so that a slot the read leaves untouched can be told from one that holds a
    // name or the empty-slot mark.
    for (CandidateList& list : names)
        list.fill(kNotStored);
    openStore(dir)->readCandidates(page, names);
    return names;
}

int TestElection::checkedInCount(const KioskDir& dir) const {
    if (!onServer()) {
        // Each entry in the voters folder counts as one check-in. The folder must exist, since the
        // iterator's constructor throws otherwise.
        const std::filesystem::directory_iterator markers(votersFolder(dir.exePath()));
        return static_cast<int>(std::distance(begin(markers), end(markers)));
    }
    server::ServerConnection admin(cluster().server.adminConninfo(m_database));
    return static_cast<int>(admin.run("SELECT count(*) FROM urna.voters").integer(0, 0));
}

}  // namespace urna::test
