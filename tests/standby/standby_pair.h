// A primary with a synchronous standby (made by pg_basebackup -R, named "standby1" in the
// primary's synchronous_standby_names), started once for the test program; the kiosk and
// operator logins; and a fixture that gives each test a fresh election database on the primary,
// replayed on the standby. A test that fails over leaves the old primary down: the next test's
// set-up rebuilds it as the new primary's standby.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/test_server.h"

namespace urna::test {

inline constexpr const char* kStandbyName = "standby1";
inline constexpr const char* kPairKioskLogin = "kiosk1";
inline constexpr const char* kPairOperatorLogin = "operator1";
inline constexpr const char* kPairOperatorPassword = "op-Пароль-1";

class PrimaryAndStandby : public ::testing::Test {
protected:
    void SetUp() override;

    TestServer& primary();
    TestServer& standby();
    // The primary now lost, as by a crash, and the standby promoted: the roles swap.
    void failOver();

    const std::string& database() const { return m_database; }
    std::string primarySql(const std::string& sql) { return primary().adminSql(m_database, sql); }
    // The kiosk's connection string to the servers in that order (a primary and a standby).
    std::string kioskConninfo(const TestServer& first, const TestServer& second) const;
    static std::string label(const TestServer& server);
    // The password file of the logins, which both servers know.
    static const std::string& passwordFile();

    // Waits until the standby streams from the primary as its synchronous standby.
    void waitForSyncStandby();
    // Waits until the standby has replayed all the primary has written.
    void waitForReplay();

private:
    std::string m_database;
};

}  // namespace urna::test
