// urna-operator polls close / polls open on the kiosk folder, status's line for them and the
// protocol's marks: the built command as a second process.
#include <gtest/gtest.h>

#include <cstdio>

#include "election_fixture.h"
#include "folder_store/kiosk_lock.h"
#include "folder_store/polls_file.h"
#include "operator_runner.h"

namespace urna {
namespace {

using test::KioskDir;
using test::Outcome;
using test::runOperator;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The text of each page of the PDF, as pdftotext gives it.
std::vector<std::string> pdfPages(const std::string& pdf) {
    // The text stays empty if popen fails or the tool prints nothing, and the caller then gets no
    // pages.
    std::string text;
    if (FILE* pipe = popen(("pdftotext '" + pdf + "' -").c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, got);
        pclose(pipe);
    }
    // pdftotext ends a page with a form feed, so the text is cut there and the form feed dropped.
    // "A\fB\f" gives "A" and "B": after the second cut at equals the size 4 and the loop stops,
    // without adding an empty last page.
    std::vector<std::string> pages;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\f', at);
        pages.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return pages;
}

class OperatorPolls : public ::testing::Test {
protected:
    void SetUp() override {
        // The sign-in must be stored before a test runs a verb that asks for it; kSignInLines, the
        // default input of run and polls, answers that question.
        test::setSignIn(m_kiosk);
        test::listAndZeroEveryPost(m_kiosk);
    }
    // The arguments are taken by value because the kiosk folder is appended to them, after the
    // verb and its options.
    Outcome run(std::vector<std::string> arguments, const std::string& input = test::kSignInLines) {
        arguments.insert(arguments.end(), {"--kiosk", m_kiosk.folder()});
        return runOperator(arguments, input);
    }
    Outcome polls(const char* what, const std::string& input = test::kSignInLines) {
        return run({"polls", what, "--password-stdin"}, input);
    }
    std::string statusOutput() { return run({"status"}, "").out; }
    // Page by page, the protocol of the folder's election now.
    std::vector<std::string> protocol() {
        // The PDF goes into the kiosk folder under one name, so a second call in the same test
        // replaces the first protocol.
        const std::string pdf = m_kiosk.path("protocol.pdf");
        const Outcome outcome = run({"report", "--pdf", pdf}, "");
        // EXPECT rather than ASSERT, since a fatal gtest check cannot be used in a function that
        // returns a value. Exit code 0 also means the folder must have no reportable problem when
        // this is called.
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        return pdfPages(pdf);
    }
    // Reads the state from the folder itself, so the tests can hold the command's messages against
    // what was really stored.
    PollsState stored() { return readPollsFile(m_kiosk.exePath()); }

    KioskDir m_kiosk;
};

TEST_F(OperatorPolls, CloseAndOpenAskTheOperatorAndWorkWhileTheKioskRuns) {
    EXPECT_TRUE(contains(statusOutput(), "Голосование: открыто\n")) << statusOutput();
    // The running kiosk holds the folder's lock; the polls change all the same.
    const KioskLock kioskRuns(m_kiosk.exePath());
    // Without a lock really held, the rest of the test would say nothing about a running kiosk.
    ASSERT_TRUE(kioskRuns.held());

    // The input is the login on the first line and the password on the second; here just the
    // password is wrong.
    Outcome outcome = polls("close", std::string(test::kLogin) + "\nwrong\n");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(contains(outcome.err, "логин или пароль оператора неверны")) << outcome.err;
    // A refused sign-in must not leave a polls file behind. The status above already read
    // "открыто" with no such file.
    EXPECT_FALSE(test::fileExists(pollsFilePath(m_kiosk.exePath())));

    outcome = polls("close");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(contains(outcome.journal, "urna-operator: polls closed\n")) << outcome.journal;
    // Kept for the second close below, whose stored time must equal this one.
    const PollsState closed = stored();
    EXPECT_TRUE(closed.closed);
    ASSERT_TRUE(closed.changedAt.has_value());
    // The expected time is built from the stored value, not from the clock, so a second passing
    // between the runs cannot fail the test.
    const std::string when = test::localTimeOf(*closed.changedAt);
    EXPECT_TRUE(contains(outcome.err, "Голосование: окончено " + when + "\n")) << outcome.err;
    EXPECT_TRUE(contains(statusOutput(), "Голосование: окончено " + when + "\n"));

    // Closing closed polls changes nothing, the time of the close included.
    outcome = polls("close");
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(contains(outcome.err, "ничего не изменено")) << outcome.err;
    // The journal records changes of state, so a close that changes nothing must not appear there.
    EXPECT_FALSE(contains(outcome.journal, "polls closed"));
    EXPECT_EQ(stored().changedAt, closed.changedAt);

    outcome = polls("open");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(contains(outcome.journal, "urna-operator: polls opened\n"));
    EXPECT_FALSE(stored().closed);
    // Reopened polls show since when they are open, unlike the untouched folder at the start of
    // the test, whose line ends after "открыто".
    EXPECT_TRUE(contains(statusOutput(), "Голосование: открыто с ")) << statusOutput();

    // An unknown or absent action is a usage error, exit code 2, as opposed to 1 for the refused
    // sign-in above.
    EXPECT_EQ(run({"polls", "shut"}, "").exitCode, 2);
    EXPECT_EQ(run({"polls"}, "").exitCode, 2);
}

TEST_F(OperatorPolls, TheProtocolSaysOnEveryPageWhetherTheVotingHasEnded) {
    // Before the first voter: the zero protocol, its results interim.
    test::storeList(m_kiosk, PostId::Prezident, {"Иванов Иван"});
    std::vector<std::string> pages = protocol();
    ASSERT_FALSE(pages.empty());
    EXPECT_TRUE(contains(pages[0], "Промежуточные итоги: голосование не окончено")) << pages[0];
    EXPECT_TRUE(contains(pages[0], "Нулевой протокол")) << pages[0];
    EXPECT_FALSE(contains(pages[0], "Протокол итогов голосования")) << pages[0];

    // Enough names to take two pages.
    std::vector<std::string> names;
    for (int n = 1; n <= 10; ++n)
        names.push_back("Кандидат " + std::to_string(n));
    for (const PostId post : {PostId::Prezident, PostId::MinObr, PostId::Mculture, PostId::Fculture,
                              PostId::Obp, PostId::Kraeved})
        test::storeList(m_kiosk, post, names);
    // One vote needs the one voter checked in next: more votes than voters is a problem that makes
    // report exit with 1, and protocol() expects 0.
    test::storeCounts(m_kiosk, PostId::Prezident, {1});
    test::checkIn(m_kiosk, 1);
    pages = protocol();
    // With a single page the loop below could not show that the heading is repeated on later
    // pages.
    ASSERT_GE(pages.size(), 2u);
    for (const std::string& page : pages) {
        EXPECT_TRUE(contains(page, "Промежуточные итоги: голосование не окончено")) << page;
        EXPECT_FALSE(contains(page, "Нулевой протокол"));
    }

    ASSERT_EQ(polls("close").exitCode, 0);
    // The optional may be dereferenced because the close was asserted to succeed just before.
    const std::string closedAt = test::localTimeOf(*stored().changedAt);
    pages = protocol();
    for (const std::string& page : pages) {
        EXPECT_TRUE(contains(page, "Голосование окончено " + closedAt)) << page;
        EXPECT_FALSE(contains(page, "Промежуточные итоги")) << page;
    }
}

// A new election starts with the polls open; the archive keeps the time of the last one's close.
TEST_F(OperatorPolls, ANewElectionStartsWithThePollsOpen) {
    ASSERT_EQ(polls("close").exitCode, 0);
    // The bytes must be read before new-election removes the file. The variable hides the
    // fixture's polls() from here on, so the next command goes through run().
    const std::string polls = test::readFileBytes(pollsFilePath(m_kiosk.exePath()));
    const Outcome outcome = run({"new-election", "--password-stdin"}, test::kSignInLines);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_FALSE(test::fileExists(pollsFilePath(m_kiosk.exePath())));
    EXPECT_FALSE(stored().closed);
    bool archived = false;
    // The archived election's folder name is not known here, so the file is looked for by its
    // ending. Equal bytes show that the time of the close was kept as well.
    for (const auto& [path, bytes] : test::filesUnder(m_kiosk.path("archive")))
        archived = archived || (path.ends_with("/urnapolls.ini") && bytes == polls);
    EXPECT_TRUE(archived);
}

}  // namespace
}  // namespace urna
