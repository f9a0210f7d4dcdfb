// Every handler of a kiosk on the server costs one round trip: each statement the store sends is
// one, so a handler that sends two waits twice as long over a network.
#include <gtest/gtest.h>

#include "kiosks/kiosks_fixture.h"
#include "results/rezultaty.h"
#include "results/rezultaty2.h"
#include "server_store/server_connection.h"
#include "setup/setup_page.h"
#include "shell/main.h"

namespace urna::test {
namespace {

// The statements the call sent to the server.
template <typename Call>
int64_t statementsOf(Call&& call) {
    // The counter belongs to the class, not to one connection, so work done for another kiosk must
    // stay outside the measured call.
    const int64_t before = server::ServerConnection::statementsSent();
    call();
    return server::ServerConnection::statementsSent() - before;
}

class RoundTrips : public KiosksOnServer {
protected:
    // Leaves two names for Prezident and one vote for slot 2, which is where the later counts "0"
    // and "1" come from. The version is read after the lists are stored, so the vote is cast
    // against the lists it names.
    void SetUp() override {
        KiosksOnServer::SetUp();
        const CandidateList left = candidateList({"Антонов", "Борисова"});
        const CandidateList right = candidateList({"Дёмин"});
        signInOperator()->storeLists(ElectionPage::Page1, {&left, &right});
        m_voting = kiosk();
        const int64_t version = m_voting->listsVersion();
        checkInNewVoter(*m_voting);
        m_voting->castVote(PostId::Prezident, 2, version);
    }
    void closePolls() { signInOperator()->setPollsClosed(true); }

    std::unique_ptr<server::ServerElection> m_voting;  // another kiosk
    BoxRecorder boxes;
};

// The results image, for each who and when: the polls' state comes with the page.
TEST_F(RoundTrips, TheResultsImageClickIsOneStatementForAnyoneAtAnyTime) {
    struct Case {
        const char* who;
        bool operatorSignedIn;
        bool pollsClosed;
        bool pageShown;
    };
    const Case cases[] = {
        {"a pupil while the polls are open", false, false, false},
        {"the operator while the polls are open", true, false, true},
        {"a pupil after the close", false, true, true},
    };
    // The order of the cases matters: the polls are closed for the last one and are not opened
    // again, so a case for open polls cannot follow it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        if (c.pollsClosed)
            closePolls();
        // A new kiosk for each case keeps the operator's sign-in from carrying over to the pupil.
        // Starting it and signing in happen before the measured click, so their statements are not
        // counted.
        auto session = startKiosk();
        Kiosk& kiosk = session->kiosk();
        if (c.operatorSignedIn)
            signInOnMainWindow(kiosk, kOperatorLogin, kOperatorPassword);
        EXPECT_EQ(statementsOf([&] { click(widgetNamed(kiosk.Index, "InResultPic")); }), 1);
        EXPECT_EQ(kiosk.ResultForm1->isVisible(), c.pageShown);
        if (c.pageShown) {
            EXPECT_TRUE(boxes.take().empty());
            EXPECT_EQ(resultsNames(kiosk, PostId::Prezident).mid(0, 2),
                      (QStringList{"Антонов", "Борисова"}));
            EXPECT_EQ(resultsCounts(kiosk, PostId::Prezident).mid(0, 2), (QStringList{"0", "1"}));
        } else {
            EXPECT_EQ(boxes.take(),
                      std::vector<QString>{"Итоги будут видны после окончания голосования."});
        }
    }
}

TEST_F(RoundTrips, EachOtherHandlerIsOneStatement) {
    auto session = startKiosk();
    Kiosk& kiosk = session->kiosk();
    BallotDriver voter(kiosk);
    voter.openVoting();
    // Lists stored at another kiosk since the ballots read theirs come with the check-in.
    const CandidateList changed = candidateList({"Жуков", "Зайцева"});
    // Stored after openVoting, so the names expected below can reach this kiosk's ballot only
    // through the check-in. The null entry is the right-hand post, for which no list is given.
    signInOperator()->storeLists(ElectionPage::Page2, {&changed, nullptr});
    EXPECT_EQ(statementsOf([&] { voter.checkIn("Иванов Иван"); }), 1) << "check-in";
    EXPECT_EQ(ballotNames(kiosk, postAt(ElectionPage::Page2, Side::Left)).mid(0, 2),
              (QStringList{"Жуков", "Зайцева"}));
    EXPECT_TRUE(voter.panelShown(postAt(ElectionPage::Page2, Side::Left)));
    // Another name before the reset: the ballot before ends in the same statement.
    const std::string ballots = adminSql("SELECT count(*) FROM urna.ballots");
    // Nobody voted under the first name. The number of rows in urna.ballots must therefore be the
    // same after ending that ballot and starting the next.
    EXPECT_EQ(statementsOf([&] { voter.checkIn("Петров Пётр"); }), 1) << "second check-in";
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.ballots"), ballots);
    EXPECT_EQ(statementsOf([&] { voter.vote(PostId::Prezident, 1); }), 1) << "vote";
    // No statement is due here, because the vote was already sent by its own handler.
    EXPECT_EQ(statementsOf([&] { voter.forward(1); }), 0) << "ballot page close";
    EXPECT_TRUE(boxes.take().empty());

    // No operator is signed in at this kiosk, so the polls must be closed before the results image
    // opens the first page. That click is measured in the test above and serves here as
    // preparation.
    closePolls();
    kiosk.Index->Show();
    click(widgetNamed(kiosk.Index, "InResultPic"));
    EXPECT_EQ(statementsOf([&] { click(widgetNamed(kiosk.ResultForm1, "ResNextBtn1")); }), 1)
        << "results page 2";
    EXPECT_EQ(statementsOf([&] { click(widgetNamed(kiosk.ResultForm2, "ResNextBtn2")); }), 1)
        << "results page 3";
    // Slot 2 has the vote cast in SetUp and slot 1 the vote cast above.
    EXPECT_EQ(resultsCounts(kiosk, PostId::Prezident).mid(0, 2), (QStringList{"1", "1"}));

    kiosk.Index->Show();
    signInOnMainWindow(kiosk, kOperatorLogin, kOperatorPassword);
    click(widgetNamed(kiosk.Index, "InOptionsPic"));
    makeListOnSetupPage(kiosk, PostId::Prezident, {"Ильин Илья", "Кузнецова Катя"});
    // The names are typed before the measurement starts. The single statement has to cover storing
    // them, and the ballot of this same kiosk must show them afterwards without a check-in.
    EXPECT_EQ(statementsOf(
                  [&] { click(widgetNamed(&kiosk.setupPage(ElectionPage::Page1), "OpNextBtn1")); }),
              1)
        << "setup page close";
    EXPECT_EQ(ballotNames(kiosk, PostId::Prezident).mid(0, 2),
              (QStringList{"Ильин Илья", "Кузнецова Катя"}));
    // Two names were entered, and the other eight of the ten slots are filled with "#".
    EXPECT_EQ(serverList(PostId::Prezident), "Ильин Илья|Кузнецова Катя|#|#|#|#|#|#|#|#");
    EXPECT_TRUE(boxes.take().empty());
}

}  // namespace
}  // namespace urna::test
