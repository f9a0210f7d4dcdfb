// urna-operator server sessions and server end-session, run as a program: the operator sees the
// kiosks' sessions and ends one that holds a transaction open, and no other.
#include <gtest/gtest.h>

#include <string>

#include "election/operator_runner.h"
#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "server/server_fixture.h"
#include "server_store/server_connection.h"
#include "support/kiosk_dir.h"

namespace urna::test {
namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Asks the server for the process behind this connection. A session that was ended comes back
// under another process, so an equal number before and after shows that the session survived.
std::string pidOf(server::ServerConnection& session) {
    return std::string(session.run("SELECT pg_backend_pid()").text(0, 0));
}

class KioskSessions : public ServerTest {
protected:
    // The settings file gets the kiosk login's connection string. The operator's login and
    // password are not stored there and reach the command through its input.
    void SetUp() override {
        ServerTest::SetUp();
        storeServerConninfo(operatorSettingsPath(m_kiosk.exePath()), kioskConninfo());
    }

    // Wraps the words given: {"end-session", "42"} becomes server end-session 42 --password-stdin
    // --kiosk and the folder. The default input is the operator's login and password, a line each.
    Outcome run(std::vector<std::string> arguments,
                const std::string& input = std::string(kOperatorLogin) + "\n" + kOperatorPassword +
                                           "\n") {
        arguments.insert(arguments.begin(), "server");
        arguments.insert(arguments.end(), {"--password-stdin", "--kiosk", m_kiosk.folder()});
        return runOperator(arguments, input);
    }

    std::string server() const { return testServer().socketFolder() + ":5432"; }

    KioskDir m_kiosk;
};

TEST_F(KioskSessions, TheOperatorSeesTheKiosksSessionsAndEndsOneThatHoldsATransaction) {
    // A login that opened a transaction and went quiet, beside a kiosk at work.
    server::ServerConnection holder(kioskConninfo());
    // Taken before BEGIN, so the listing, the ending and the final comparison all refer to the
    // process that holds the transaction.
    const std::string holderPid = pidOf(holder);
    holder.run("BEGIN");
    holder.run("SELECT urna.lists_version()");
    const std::unique_ptr<server::ServerElection> kioskStore = kiosk();
    ASSERT_TRUE(kioskStore->checkIn("Первый").accepted);
    // Sessions that are not this election's kiosks': an operator's, a superuser's and the kiosk
    // login's in another database.
    server::ServerConnection operatorLogin(kioskConninfo(),
                                           server::Credentials{kOperatorLogin, kOperatorPassword});
    const std::string operatorPid = pidOf(operatorLogin);
    server::ServerConnection admin(testServer().adminConninfo(database()));
    const std::string adminPid = pidOf(admin);
    // Same login as the kiosks but another database, so a filter on the login name alone would
    // wrongly count this session.
    server::ServerConnection elsewhere(testServer().conninfo() + " dbname=roles user=" +
                                       kKioskLogin + " passfile=" + testServer().passwordFile());
    const std::string elsewherePid = pidOf(elsewhere);

    const Outcome listed = run({"sessions"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // The two are holder and the session kioskStore opened for its check-in.
    EXPECT_TRUE(contains(listed.out, "Сеансы киосков на сервере выборов " + server() + ": 2\n"))
        << listed.out;
    EXPECT_TRUE(
        contains(listed.out, "  PID " + holderPid + "  " + kKioskLogin + "  сокет сервера  с "))
        << listed.out;
    // One state for each of the two sessions: holder sits inside its BEGIN, and kioskStore has
    // finished its check-in and waits.
    EXPECT_TRUE(contains(listed.out, "  простаивает с открытой транзакцией ")) << listed.out;
    EXPECT_TRUE(contains(listed.out, "  ждёт запроса\n")) << listed.out;
    // The space after the number keeps PID 12 from matching inside PID 123.
    EXPECT_FALSE(contains(listed.out, "PID " + operatorPid + " ")) << listed.out;
    EXPECT_FALSE(contains(listed.out, "PID " + adminPid + " ")) << listed.out;
    EXPECT_FALSE(contains(listed.out, "PID " + elsewherePid + " ")) << listed.out;
    // The last statement holder ran must not show: the listing gives a session's state and not its
    // SQL.
    EXPECT_FALSE(contains(listed.out, "lists_version")) << listed.out;

    // Three live sessions outside the kiosks' set and a number with no kiosk session behind it get
    // the same answer, so the refusal does not tell which case it was.
    for (const std::string& pid : {operatorPid, adminPid, elsewherePid, std::string("999999")}) {
        const Outcome refused = run({"end-session", pid});
        EXPECT_EQ(refused.exitCode, 1) << pid;
        EXPECT_TRUE(contains(refused.err,
                             "нет сеанса киоска с PID " + pid + " на сервере выборов " + server()))
            << refused.err;
    }
    // Each connection still answers from its first process, so the refusals ended nothing.
    EXPECT_EQ(pidOf(operatorLogin), operatorPid);
    EXPECT_EQ(pidOf(admin), adminPid);
    EXPECT_EQ(pidOf(elsewhere), elsewherePid);

    const Outcome ended = run({"end-session", holderPid});
    ASSERT_EQ(ended.exitCode, 0) << ended.err;
    EXPECT_TRUE(contains(
        ended.err, "Сеанс PID " + holderPid + " на сервере выборов " + server() + " закончен.\n"))
        << ended.err;
    const Outcome after = run({"sessions"});
    // The session left is kioskStore's.
    EXPECT_TRUE(contains(after.out, ": 1\n")) << after.out;
    EXPECT_FALSE(contains(after.out, "PID " + holderPid + " ")) << after.out;
    // Its transaction went with it; the login's next statement comes on a new session.
    EXPECT_NE(pidOf(holder), holderPid);
    // The kiosk at work goes on.
    EXPECT_TRUE(kioskStore->checkIn("Второй").accepted);
}

TEST_F(KioskSessions, OnlyAnOperatorListsOrEndsSessions) {
    server::ServerConnection other(kioskConninfo());
    const std::string otherPid = pidOf(other);
    // A valid server login with its right password, so the refusal rests on the role and not on a
    // failed sign-in.
    const std::string kioskLines = std::string(kKioskLogin) + "\nkiosk-secret\n";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"sessions"},
          std::vector<std::string>{"end-session", otherPid}}) {
        const Outcome refused = run(arguments, kioskLines);
        EXPECT_EQ(refused.exitCode, 1) << refused.out;
        EXPECT_EQ(refused.out, "");
        const Outcome wrong = run(arguments, std::string(kOperatorLogin) + "\nwrong\n");
        EXPECT_EQ(wrong.exitCode, 1) << wrong.out;
    }
    server::ServerConnection kioskLogin(kioskConninfo());
    // Calls the server's functions directly, past the command: the database itself has to turn the
    // kiosk login away.
    for (const std::string& sql : {std::string("SELECT * FROM urna.kiosk_sessions()"),
                                   "SELECT * FROM urna.end_kiosk_session(" + otherPid + ")"}) {
        const std::string error = errorOf([&] { kioskLogin.run(sql); });
        EXPECT_TRUE(contains(error, "не разрешает это действие")) << sql << ": " << error;
    }
    EXPECT_EQ(pidOf(other), otherPid);

    // Exit code 2 marks arguments that are rejected as malformed, where 1 marks a request that was
    // refused. The last value does not fit in 32 bits.
    for (const char* pid : {"", "12a", "-5", "0", "99999999999"})
        EXPECT_EQ(run({"end-session", pid}).exitCode, 2) << pid;
    EXPECT_EQ(run({"sessions", "extra"}).exitCode, 2);
    // A folder with no server stored. The command gets neither --password-stdin nor any input, and
    // still has to name the missing setting.
    KioskDir folderOnly;
    const Outcome unset = runOperator({"server", "sessions", "--kiosk", folderOnly.folder()}, "");
    EXPECT_EQ(unset.exitCode, 1);
    EXPECT_TRUE(contains(unset.err, "не задан сервер выборов")) << unset.err;
}

}  // namespace
}  // namespace urna::test
