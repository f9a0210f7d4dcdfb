// One test's election on the store the test runs on: the kiosk folder's own files, or a fresh
// database in this test program's throwaway cluster, which the first test on the server starts.
// Tests that run on both are parameterised by StoreKind; what they put in and read back goes
// through here, so that it means the same on either store.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "election/catalogue.h"
#include "election/election_store.h"
#include "support/kiosk_dir.h"
#include "support/ui_driver.h"

namespace urna::test {

enum class StoreKind { Folder, Server };
inline constexpr StoreKind kBothStores[] = {StoreKind::Folder, StoreKind::Server};
// "Folder" or "Server": the tests' names end in it.
std::string storeKindName(const ::testing::TestParamInfo<StoreKind>& info);
inline void PrintTo(StoreKind kind, std::ostream* out) {
    *out << (kind == StoreKind::Folder ? "Folder" : "Server");
}

// Runs a suite parameterised by StoreKind on both stores, or on the kiosk folder alone (for cases
// that are the folder's own: say why beside them).
#define URNA_ON_BOTH_STORES(suite)                                                    \
    INSTANTIATE_TEST_SUITE_P(, suite, ::testing::ValuesIn(::urna::test::kBothStores), \
                             ::urna::test::storeKindName)
#define URNA_ON_THE_FOLDER(suite)                                                         \
    INSTANTIATE_TEST_SUITE_P(, suite, ::testing::Values(::urna::test::StoreKind::Folder), \
                             ::urna::test::storeKindName)

// The operator's login and password that both stores accept (in the folder's settings file, and
// as a login of the cluster).
inline constexpr const char* kTestOperatorLogin = "operator1";
inline constexpr const char* kTestOperatorPassword = "op-Пароль-1";

inline constexpr const char* kNotStored = "(not stored)";

class TestElection {
public:
    explicit TestElection(StoreKind kind);
    TestElection(const TestElection&) = delete;
    TestElection& operator=(const TestElection&) = delete;

    StoreKind kind() const { return m_kind; }
    bool onServer() const { return m_kind == StoreKind::Server; }
    // The store a kiosk in that folder starts on: empty for the folder's own.
    StoreMaker storeMaker() const;
    // A store of its own, as the next run opens it.
    std::unique_ptr<ElectionStore> openStore(const KioskDir& dir) const;
    // Lets the operator sign in on the kiosk's main window: the folder needs its settings file.
    void allowOperator(const KioskDir& dir) const;

    // The page's lists as the setup page stores them (nullptr: the post keeps what it has). On
    // the server a stored list zeroes its post's counts: put the lists before the counts.
    void putLists(const KioskDir& dir, ElectionPage page,
                  const std::array<const CandidateList*, 2>& lists) const;
    // The page's counts as the ballot page leaves them.
    void putCounts(const KioskDir& dir, ElectionPage page, const PageTallies& counts) const;
    // The page's counts as the next run reads them (a slot without a count reads 0); on the server
    // as the operator reads them, since no kiosk's login reads them while the polls are open.
    PageTallies storedCounts(const KioskDir& dir, ElectionPage page) const;
    // The page's lists as the next run reads them; a slot without a stored name reads
    // kNotStored.
    PageCandidates storedLists(const KioskDir& dir, ElectionPage page) const;
    // How many names have checked in.
    int checkedInCount(const KioskDir& dir) const;
    // The voter roll as urna-operator roll import stores it (nothing: roll off).
    void putRoll(const KioskDir& dir, const std::optional<VoterRoll>& roll) const;
    // Closes or opens the polls as urna-operator polls does, while a kiosk runs or not.
    void setPolls(const KioskDir& dir, bool closed) const;
    // A store of the operator's own (signed in on the server).
    std::unique_ptr<ElectionStore> openOperatorStore(const KioskDir& dir) const;

    // The server's database and a kiosk's connection string to it (server only).
    const std::string& database() const { return m_database; }
    std::string kioskConninfo() const;

private:
    StoreKind m_kind;
    std::string m_database;
};

// A page's counts: the left post's ten, then the right post's.
inline PageTallies pageCounts(const TallyList& left, const TallyList& right) {
    return {left, right};
}
// A post's list of the given names (UTF-8) in slots 1, 2, ... and the empty-slot mark in the rest.
CandidateList listOf(const std::vector<std::string>& utf8Names);

}  // namespace urna::test
