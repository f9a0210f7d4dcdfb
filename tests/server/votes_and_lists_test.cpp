// Votes, counts and lists on the shared election, and what the operator alone may do.
#include <gtest/gtest.h>

#include "base/codec.h"
#include "server/server_fixture.h"
#include "server_store/server_connection.h"
#include "server_store/server_schema.h"

namespace urna::test {
namespace {

using VoteOutcome = ElectionStore::VoteOutcome;

int32_t countOf(const PageTallyReads& reads, Side side, int slot) {
    const TallyRead& read = reads[sideIndex(side)][slot - 1];
    EXPECT_EQ(read.kind, TallyRead::Kind::Number) << "slot " << slot;
    return read.value;
}

TEST_F(ServerTest, VotesAddUpPerSlotAndReadBackAsThePagesRead) {
    auto first = kiosk();
    auto second = kiosk();
    const int64_t version = first->listsVersion();
    for (int i = 0; i < 3; ++i) {
        checkInNewVoter(*first);
        EXPECT_EQ(first->castVote(PostId::Prezident, 2, version).outcome, VoteOutcome::Counted);
    }
    checkInNewVoter(*second);
    EXPECT_EQ(second->castVote(PostId::Prezident, 2, version).outcome, VoteOutcome::Counted);
    EXPECT_EQ(second->castVote(PostId::MinObr, 10, version).outcome, VoteOutcome::Counted);
    EXPECT_EQ(second->castVote(PostId::Kraeved, 1, version).outcome, VoteOutcome::Counted);

    // While the polls are open the counts are the operator's to read.
    ASSERT_TRUE(first->signInOperator(kOperatorLogin, kOperatorPassword));
    ASSERT_TRUE(second->signInOperator(kOperatorLogin, kOperatorPassword));
    const PageTallyReads page1 = first->readTallies(ElectionPage::Page1);
    EXPECT_EQ(countOf(page1, Side::Left, 2), 4);
    EXPECT_EQ(countOf(page1, Side::Right, 10), 1);
    // A slot nobody voted for has no counter yet: missing, as in a tally file without the key.
    EXPECT_EQ(page1[0][0].kind, TallyRead::Kind::Missing);
    EXPECT_EQ(page1[0][0].value, 0);
    const PageTallyReads page3 = second->readTallies(ElectionPage::Page3);
    EXPECT_EQ(countOf(page3, Side::Right, 1), 1);
    EXPECT_EQ(page3[0][0].kind, TallyRead::Kind::Missing);
    EXPECT_EQ(adminSql("SELECT sum(count) FROM urna.counters"), "6");

    EXPECT_NE(errorOf([&] { first->castVote(PostId::Obp, 11, version); }).find("нет поста"),
              std::string::npos);
}

// The pages speak to the store: each vote is counted on the server as it is cast, and the counts
// it answers with are the server's, every kiosk's votes in them, once the polls are closed (the
// voter's ballot was opened before).
TEST_F(ServerTest, AsThePagesCastThemVotesAreCountedOnTheServerAndAnsweredWithItsCounts) {
    auto other = kiosk();
    auto third = kiosk();
    auto election = kiosk();
    ElectionStore& store = *election;
    const ElectionStore::CheckIn checkIn = store.checkIn("Voter");
    ASSERT_TRUE(checkIn.accepted);
    checkInNewVoter(*other);
    checkInNewVoter(*third);
    signInOperator()->setPollsClosed(true);
    other->castVote(PostId::Prezident, 1, checkIn.listsVersion);
    third->castVote(PostId::Prezident, 3, checkIn.listsVersion);
    const ElectionStore::Vote vote = store.castVote(PostId::Prezident, 1, checkIn.listsVersion);
    EXPECT_EQ(vote.outcome, VoteOutcome::Counted);
    EXPECT_EQ(vote.counts, (TallyList{2, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    // The first vote of a post without counters yet.
    EXPECT_EQ(store.castVote(PostId::MinObr, 10, checkIn.listsVersion).counts,
              (TallyList{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    store.closeBallotPage(ElectionPage::Page1);
    EXPECT_EQ(adminSql("SELECT string_agg(post || ':' || slot || '=' || count, ' ' "
                       "ORDER BY post, slot) FROM urna.counters"),
              "1:1=2 1:3=1 2:10=1");

    ASSERT_TRUE(store.signInOperator(kOperatorLogin, kOperatorPassword));
    const CandidateList list = candidateList({"Новый"});
    const int64_t stored = store.storeLists(ElectionPage::Page1, {&list, nullptr});
    PageCandidates names;
    EXPECT_EQ(store.readCandidates(ElectionPage::Page1, names), stored);
    EXPECT_GT(stored, checkIn.listsVersion);
    EXPECT_EQ(adminSql("SELECT string_agg(post || ':' || slot || '=' || count, ' ' "
                       "ORDER BY post, slot) FROM urna.counters WHERE post = 2 OR slot = 1"),
              "1:1=0 2:10=1");
    store.endOperatorSession();
}

TEST_F(ServerTest, ACounterPastTheLargestIntegerOverflows) {
    auto election = kiosk();
    auto next = kiosk();
    checkInNewVoter(*election);
    checkInNewVoter(*next);
    signInOperator()->setPollsClosed(true);  // the counts for every kiosk to read
    const int64_t version = election->listsVersion();
    adminSql("INSERT INTO urna.base_counts VALUES (3, 5, 2147483645)");
    adminSql("INSERT INTO urna.votes VALUES (3, 5)");
    EXPECT_EQ(election->castVote(PostId::Mculture, 5, version).outcome, VoteOutcome::Counted);
    EXPECT_EQ(errorOf([&] { next->castVote(PostId::Mculture, 5, version); }), "Integer overflow");
    EXPECT_EQ(countOf(election->readTallies(ElectionPage::Page2), Side::Left, 5), 2147483647);
    // The refused press left nothing behind: the ballot's next vote counts as usual.
    EXPECT_EQ(next->castVote(PostId::Fculture, 5, version).outcome, VoteOutcome::Counted);
    EXPECT_EQ(next->castVote(PostId::Mculture, 4, version).outcome, VoteOutcome::Counted);
}

// A server whose votes were counted before they took numbers: init numbers past its rows, so that
// a count made of them stops at the limit as well.
TEST_F(ServerTest, ACountOfVotesFromBeforeTheNumbersStopsAtTheLimitToo) {
    auto election = kiosk();
    checkInNewVoter(*election);
    const int64_t version = election->listsVersion();
    adminSql(
        "DROP SEQUENCE urna.vote_numbers; "
        "INSERT INTO urna.base_counts VALUES (3, 5, 2147483637); "
        "INSERT INTO urna.votes SELECT 3, 5 FROM generate_series(1, 10)");
    server::ServerConnection admin(testServer().adminConninfo(database()));
    server::serverInit(admin);
    EXPECT_EQ(errorOf([&] { election->castVote(PostId::Mculture, 5, version); }),
              "Integer overflow");
    EXPECT_EQ(election->castVote(PostId::Mculture, 4, version).outcome, VoteOutcome::Counted);
    EXPECT_EQ(adminSql("SELECT string_agg(slot || '=' || count, ' ' ORDER BY slot) "
                       "FROM urna.counters WHERE post = 3"),
              "4=1 5=2147483647");
}

TEST_F(ServerTest, StoredListsReachEveryKioskWithZeroCountsAndANewVersion) {
    auto kioskA = kiosk();
    auto kioskB = kiosk();
    const int64_t before = kioskA->listsVersion();
    checkInNewVoter(*kioskA);
    kioskA->castVote(PostId::Prezident, 1, before);
    kioskA->castVote(PostId::MinObr, 1, before);
    checkInNewVoter(*kioskA);
    kioskA->castVote(PostId::MinObr, 1, before);

    // Names that a careless array or SQL text would break, Cyrillic among them.
    const CandidateList president =
        candidateList({"Иванова Анна", "O'Brien \"Бобби\"", "a,b}{c\\d", "", "NULL", " пробелы  "});
    auto operatorSession = signInOperator();
    const int64_t stored = operatorSession->storeLists(ElectionPage::Page1, {&president, nullptr});
    EXPECT_GT(stored, before);

    // The check-in of the next voter tells the other kiosk that its ballot is out of date.
    const ElectionStore::CheckIn checkIn = kioskB->checkIn("Новый Избиратель");
    EXPECT_TRUE(checkIn.accepted);
    EXPECT_EQ(checkIn.listsVersion, stored);

    PageCandidates names;
    names[1].fill(utf8ToCp1251("прежнее"));
    EXPECT_EQ(kioskB->readCandidates(ElectionPage::Page1, names), stored);
    // Each name reads back as a candidate file gives it: without the blanks at its ends.
    CandidateList presidentAsRead = president;
    presidentAsRead[5] = utf8ToCp1251("пробелы");
    EXPECT_EQ(names[0], presidentAsRead);
    // The post without a stored list keeps the reader's names, as a page file without its
    // section does.
    EXPECT_EQ(names[1][0], utf8ToCp1251("прежнее"));

    // The stored post's counts are zero; the other post's stay (read once the polls are closed).
    operatorSession->setPollsClosed(true);
    const PageTallyReads counts = kioskB->readTallies(ElectionPage::Page1);
    for (int slot = 1; slot <= kSlotCount; ++slot)
        EXPECT_EQ(countOf(counts, Side::Left, slot), 0);
    EXPECT_EQ(countOf(counts, Side::Right, 1), 2);

    // A vote cast on a ballot still labelled with the old lists is refused and not counted.
    EXPECT_NE(errorOf([&] { kioskA->castVote(PostId::Prezident, 2, before); })
                  .find("Списки кандидатов на сервере выборов " + testServer().socketFolder() +
                        ":5432 изменились"),
              std::string::npos);
    EXPECT_NE(errorOf([&] { kioskA->castVote(PostId::Kraeved, 1, before); }), "(no error)");
    EXPECT_EQ(kioskA->castVote(PostId::Prezident, 2, stored).outcome, VoteOutcome::Counted);
    EXPECT_EQ(adminSql("SELECT string_agg(post || ':' || slot || '=' || count, ' ' "
                       "ORDER BY post, slot) FROM urna.counters WHERE count > 0"),
              "1:2=1 2:1=2");
}

TEST_F(ServerTest, AnImportStoresTheSixListsInOneTransaction) {
    auto election = kiosk();
    const int64_t before = election->listsVersion();
    checkInNewVoter(*election);
    for (const PostId post : {PostId::Prezident, PostId::Obp, PostId::Kraeved})
        election->castVote(post, 1, before);
    CandidateList lists[6];
    std::array<const CandidateList*, 6> all{};
    for (int i = 0; i < 6; ++i) {
        lists[i] = candidateList({"Кандидат"});
        lists[i][1] = "post " + std::to_string(i + 1);
        all[i] = &lists[i];
    }
    all[4] = nullptr;  // Obp keeps its list and its count
    const int64_t stored = signInOperator()->storeAllLists(all);
    EXPECT_EQ(stored, before + 1);
    EXPECT_EQ(adminSql("SELECT string_agg(post || '=' || name, ' ' ORDER BY post) FROM urna.lists "
                       "WHERE slot = 2"),
              "1=post 1 2=post 2 3=post 3 4=post 4 6=post 6");
    EXPECT_EQ(adminSql("SELECT string_agg(post || ':' || slot || '=' || count, ' ' "
                       "ORDER BY post, slot) FROM urna.counters WHERE count > 0"),
              "5:1=1");
    // A NUL in any name refuses the whole import.
    lists[5][9] = std::string("a\0b", 3);
    all[4] = &lists[4];
    EXPECT_EQ(errorOf([&] { signInOperator()->storeAllLists(all); }),
              "Текст содержит нулевой символ, сервер выборов его не примет");
    EXPECT_EQ(election->listsVersion(), stored);
}

TEST_F(ServerTest, TheOperatorStartsANewElectionAndTheOldOneIsArchived) {
    auto election = kiosk();
    const CandidateList list = candidateList({"Первый", "Второй"});
    auto operatorSession = signInOperator();
    int64_t version = operatorSession->storeLists(ElectionPage::Page2, {&list, &list});
    election->checkIn("Voter One");
    election->checkIn("Voter Two");
    election->castVote(PostId::Mculture, 2, version);
    EXPECT_EQ(operatorSession->status().voters, 2);

    EXPECT_EQ(operatorSession->newElection(/*keepLists=*/true), 1);
    // The new election's versions start at the next multiple of 2^32; a list stored adds one.
    EXPECT_EQ(ElectionStore::electionOf(version), 0);
    EXPECT_EQ(election->listsVersion(), int64_t{1} << 32);
    const server::ServerStatus status = operatorSession->status();
    EXPECT_EQ(status.voters, 0);
    EXPECT_EQ(status.archivedElections, 1);
    EXPECT_TRUE(election->checkIn("voter one").accepted);  // a new election: a new voter
    PageCandidates names;
    version = election->readCandidates(ElectionPage::Page2, names);
    EXPECT_EQ(names[0], list);
    EXPECT_EQ(election->readTallies(ElectionPage::Page2)[0][1].kind, TallyRead::Kind::Missing);

    EXPECT_EQ(operatorSession->newElection(/*keepLists=*/false), 2);
    EXPECT_EQ(election->listsVersion(), int64_t{2} << 32);
    PageCandidates kept;
    kept[0].fill("x");
    election->readCandidates(ElectionPage::Page2, kept);
    EXPECT_EQ(kept[0][0], "x");
    // Nothing was deleted: every voter, count and list is in the archive.
    EXPECT_EQ(adminSql("SELECT string_agg(election || ':' || folded_name, ' ' ORDER BY 1) FROM "
                       "urna.archived_voters"),
              "1:voter one 1:voter two 2:voter one");
    EXPECT_EQ(adminSql("SELECT string_agg(election || ':' || post || ':' || slot || '=' || count, "
                       "' ') FROM urna.archived_counters WHERE count > 0"),
              "1:3:2=1");
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.archived_lists"), "40");
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.lists"), "0");
}

TEST_F(ServerTest, TheOperatorSignsInToTheServerWithTheirOwnPassword) {
    auto election = kiosk();
    const CandidateList list = candidateList({"Первый"});
    // Without a session the kiosk's own login may not store lists.
    const std::string notSignedIn = "Это может только оператор, вошедший на сервер выборов " +
                                    testServer().socketFolder() + ":5432";
    EXPECT_EQ(errorOf([&] {
                  election->storeLists(ElectionPage::Page1, {&list, nullptr});
              }),
              notSignedIn);
    // A wrong password, an empty one (which libpq would look up in the password file) and an
    // empty login (which libpq would take for the system user) are refused without a box.
    EXPECT_FALSE(election->signInOperator(kOperatorLogin, "wrong-pass-42"));
    EXPECT_FALSE(election->signInOperator(kOperatorLogin, ""));
    EXPECT_FALSE(election->signInOperator("", kOperatorPassword));
    EXPECT_FALSE(election->signInOperator("nobody", kOperatorPassword));
    // Nor is a password that is right only up to a NUL.
    EXPECT_FALSE(election->signInOperator(kOperatorLogin,
                                          std::string(kOperatorPassword) + std::string("\0x", 2)));
    EXPECT_EQ(errorOf([&] { election->newElection(false); }), notSignedIn);

    ASSERT_TRUE(election->signInOperator(kOperatorLogin, kOperatorPassword));
    const int64_t version = election->storeLists(ElectionPage::Page1, {&list, nullptr});
    PageCandidates names;
    EXPECT_EQ(kiosk()->readCandidates(ElectionPage::Page1, names), version);
    EXPECT_EQ(names[0], list);
    // The session's end ends what only the operator may do; the kiosk goes on.
    election->endOperatorSession();
    EXPECT_EQ(errorOf([&] {
                  election->storeLists(ElectionPage::Page1, {&list, nullptr});
              }),
              notSignedIn);
    EXPECT_TRUE(election->checkIn("After the session").accepted);

    // A failed sign-in ends the session before it.
    ASSERT_TRUE(election->signInOperator(kOperatorLogin, kOperatorPassword));
    EXPECT_FALSE(election->signInOperator(kOperatorLogin, "wrong-pass-42"));
    EXPECT_EQ(errorOf([&] { election->status(); }), notSignedIn);

    // A kiosk's login gets in to the server, but its role is no operator's: no sign-in.
    EXPECT_FALSE(election->signInOperator(kKioskLogin, "kiosk-secret"));
    EXPECT_EQ(errorOf([&] { election->newElection(false); }), notSignedIn);
}

TEST_F(ServerTest, ASignInTheServerDoesNotCheckIsRefused) {
    // The superuser's login is let in by the test server without a password ("trust").
    auto election = kiosk();
    const std::string error =
        errorOf([&] { election->signInOperator(TestServer::kAdmin, "any password"); });
    EXPECT_NE(error.find("пустил оператора, не проверив пароль"), std::string::npos) << error;
    EXPECT_EQ(error.find("any password"), std::string::npos) << error;
    EXPECT_EQ(errorOf([&] { election->status(); }),
              "Это может только оператор, вошедший на сервер выборов " +
                  testServer().socketFolder() + ":5432");
}

}  // namespace
}  // namespace urna::test
