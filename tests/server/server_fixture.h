// The server tests' shared cluster (started once for the whole program) and a fixture that gives
// each test a fresh database prepared by serverInit, with kiosk and operator logins.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "base/codec.h"
#include "base/error.h"
#include "server_store/server_election.h"
#include "support/error_of.h"
#include "support/test_server.h"

namespace urna::test {

// A post's list of the given names (UTF-8) in slots 1, 2, ... and the empty-slot mark in the rest.
inline CandidateList candidateList(std::initializer_list<const char*> utf8Names) {
    CandidateList list;
    list.fill(std::string(kEmptySlot));
    size_t slot = 0;
    for (const char* name : utf8Names)
        list[slot++] = utf8ToCp1251(name);
    return list;
}

// The cluster of this test program.
TestServer& testServer();

// Checks a voter of a name never used before in on the store, as the ballot's votes need: the
// store then holds that voter's ballot.
ElectionStore::CheckIn checkInNewVoter(ElectionStore& store);

inline constexpr const char* kKioskLogin = "kiosk1";
inline constexpr const char* kSecondKioskLogin = "kiosk2";  // another kiosk's own login
inline constexpr const char* kOperatorLogin = "operator1";
inline constexpr const char* kOperatorPassword = "op-Пароль-1";

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;

    const std::string& database() const { return m_database; }
    // A kiosk's connection string as urnaoperator.ini would hold it (its password in the file).
    std::string kioskConninfo(const char* login = kKioskLogin) const;
    std::string adminSql(const std::string& sql) { return testServer().adminSql(m_database, sql); }

    std::unique_ptr<server::ServerElection> kiosk() const;
    // A kiosk's store with the operator signed in, as after the main window's sign-in.
    std::unique_ptr<server::ServerElection> signInOperator() const;

private:
    std::string m_database;
};

}  // namespace urna::test
