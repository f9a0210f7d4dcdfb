// What every election store promises the pages, on the kiosk folder and on the server alike: the
// store counts a vote itself, refuses one that would overflow a count or that was cast on lists
// stored over since, and answers with the post's counts.
#include <gtest/gtest.h>

#include <limits>

#include "folder_store/folder_election.h"
#include "folder_store/operator_settings.h"
#include "folder_store/page_files.h"
#include "folder_store/paths.h"
#include "server/server_fixture.h"
#include "support/kiosk_dir.h"

namespace urna::test {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

enum class Kept { InFolder, OnServer };

class EveryStore : public ServerTest, public ::testing::WithParamInterface<Kept> {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (GetParam() == Kept::InFolder) {
            storeOperatorSettings(operatorSettingsPath(m_folder.exePath()), kOperatorLogin,
                                  kOperatorPassword);
            m_store = std::make_unique<FolderElection>(m_folder.exePath());
        } else {
            m_store = kiosk();
        }
    }

    ElectionStore& store() { return *m_store; }
    // Then every store gives its counts to the kiosk; a ballot opened before still votes.
    void closePolls() {
        if (GetParam() == Kept::InFolder)
            store().setPollsClosed(true);
        else
            signInOperator()->setPollsClosed(true);
    }

    // Puts the count where the store keeps it, before the store has read any.
    void putCount(PostId post, int slot, int32_t count) {
        if (GetParam() == Kept::InFolder) {
            PageTallies counts{};
            counts[sideIndex(postInfo(post).side)][slot - 1] = count;
            writePageTallies(m_folder.exePath(), postInfo(post).page, counts);
        } else {
            adminSql("INSERT INTO urna.base_counts VALUES (" + std::to_string(int(post) + 1) +
                     ", " + std::to_string(slot) + ", " + std::to_string(count) + ")");
        }
    }

    int32_t countOf(PostId post, int slot) {
        return store()
            .readTallies(postInfo(post).page)[sideIndex(postInfo(post).side)][slot - 1]
            .value;
    }

private:
    KioskDir m_folder;
    std::unique_ptr<ElectionStore> m_store;
};

TEST_P(EveryStore, ACountAtTheLargestIntegerRefusesTheVoteAndCountsNothing) {
    checkInNewVoter(store());
    closePolls();
    putCount(PostId::Mculture, 5, kMax);
    PageCandidates names;
    const int64_t version = store().readCandidates(ElectionPage::Page2, names);
    EXPECT_EQ(countOf(PostId::Mculture, 5), kMax);  // as the ballot page's creation reads it

    EXPECT_EQ(errorOf([&] { store().castVote(PostId::Mculture, 5, version); }), "Integer overflow");
    EXPECT_EQ(countOf(PostId::Mculture, 5), kMax);
    // The refused vote left nothing behind: the next one counts, and its answer shows both.
    const ElectionStore::Vote vote = store().castVote(PostId::Mculture, 4, version);
    EXPECT_EQ(vote.outcome, ElectionStore::VoteOutcome::Counted);
    EXPECT_EQ(vote.counts, (TallyList{0, 0, 0, 1, kMax, 0, 0, 0, 0, 0}));
    EXPECT_EQ(countOf(PostId::Mculture, 4), 1);
}

TEST_P(EveryStore, AVoteOnListsStoredOverSinceIsRefusedAndNotCounted) {
    ASSERT_TRUE(store().signInOperator(kOperatorLogin, kOperatorPassword));
    PageCandidates names;
    const int64_t before = store().readCandidates(ElectionPage::Page1, names);
    checkInNewVoter(store());
    EXPECT_EQ(store().castVote(PostId::Prezident, 1, before).counts,
              (TallyList{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    const CandidateList list = candidateList({"Новый", "Новая"});
    const int64_t stored = store().storeLists(ElectionPage::Page1, {&list, nullptr});
    EXPECT_NE(stored, before);
    EXPECT_EQ(store().readCandidates(ElectionPage::Page1, names), stored);
    EXPECT_EQ(names[0], list);

    // Both posts of the page: a ballot labelled before cannot tell which list changed.
    for (const PostId post : {PostId::Prezident, PostId::MinObr}) {
        EXPECT_THROW(store().castVote(post, 2, before), ListsChangedError);
        EXPECT_EQ(countOf(post, 2), 0);
    }
    EXPECT_EQ(countOf(PostId::Prezident, 1), 0) << "the new list counts from zero";
    checkInNewVoter(store());
    EXPECT_EQ(store().castVote(PostId::Prezident, 2, stored).counts,
              (TallyList{0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    store().endOperatorSession();
}

// What the operator's commands see: one check-in and its vote keep the lists from being stored
// over, until a new election (keeping the lists) empties the election again.
TEST_P(EveryStore, AnElectionUnderWayKeepsItsListsUntilANewElection) {
    ASSERT_TRUE(store().signInOperator(kOperatorLogin, kOperatorPassword));
    const CandidateList first = candidateList({"Первый", "Вторая"});
    const CandidateList second = candidateList({"Третий"});
    std::array<const CandidateList*, 6> lists{};
    lists[static_cast<size_t>(PostId::Kraeved)] = &first;
    ASSERT_TRUE(store().storeListsBeforeVoting(lists));
    EXPECT_EQ(store().readStoredLists()[static_cast<size_t>(PostId::Kraeved)][1],
              std::optional<std::string>(first[1]));

    PageCandidates names;
    const int64_t version = store().readCandidates(ElectionPage::Page3, names);
    ASSERT_TRUE(store().checkIn("Иванов Иван").accepted);
    store().castVote(PostId::Kraeved, 2, version);
    store().closeBallotPage(ElectionPage::Page3);
    ElectionState state = store().readElectionState();
    EXPECT_EQ(state.voters, 1);
    EXPECT_EQ(state.posts[static_cast<size_t>(PostId::Kraeved)].slotStates[1].votes(), 1);

    lists[static_cast<size_t>(PostId::Kraeved)] = &second;
    EXPECT_FALSE(store().storeListsBeforeVoting(lists));
    EXPECT_EQ(store().readStoredLists()[static_cast<size_t>(PostId::Kraeved)][0],
              std::optional<std::string>(first[0]));

    store().startNewElection(true, "2026-12-22_18-40-05");
    state = store().readElectionState();
    EXPECT_EQ(state.voters, 0);
    EXPECT_EQ(state.posts[static_cast<size_t>(PostId::Kraeved)].votes(), 0);
    EXPECT_EQ(store().readStoredLists()[static_cast<size_t>(PostId::Kraeved)][1],
              std::optional<std::string>(first[1]));
    EXPECT_TRUE(store().storeListsBeforeVoting(lists));
    EXPECT_EQ(store().readStoredLists()[static_cast<size_t>(PostId::Kraeved)][0],
              std::optional<std::string>(second[0]));
    store().endOperatorSession();
}

INSTANTIATE_TEST_SUITE_P(Stores, EveryStore, ::testing::Values(Kept::InFolder, Kept::OnServer),
                         [](const auto& info) {
                             return info.param == Kept::InFolder ? "Folder" : "Server";
                         });

}  // namespace
}  // namespace urna::test
