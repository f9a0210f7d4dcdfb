// The real windows of kiosks sharing one election on the server: check-in, votes, results and
// setup pages, changed lists, and the server going away and coming back.
#include <gtest/gtest.h>
#include <QTest>

#include "kiosks/kiosks_fixture.h"
#include "results/results_page.h"
#include "server_store/server_election.h"
#include "setup/setup_page.h"
#include "shell/main.h"
#include "shell/startup.h"
#include "support/manual_clock.h"
#include "voting/ballot_page.h"

namespace urna::test {
namespace {

const QString kRefusal = "Уважаемый Иванов Иван, вы уже проголосовали!";

// Four names on the ballot of the president, one for the education minister.
class KioskPages : public KiosksOnServer {
protected:
    void SetUp() override {
        KiosksOnServer::SetUp();
        storeLists({"Антонов", "Борисова", "Волков", "Громова"}, {"Дёмин"});
    }
    void storeLists(std::initializer_list<const char*> president,
                    std::initializer_list<const char*> education) {
        const CandidateList left = candidateList(president);
        const CandidateList right = candidateList(education);
        signInOperator()->storeLists(ElectionPage::Page1, {&left, &right});
    }
    // The text of the one box shown since the last look, which must be an error box.
    QString takeErrorBox() {
        const std::vector<BoxRecord> shown = boxes.boxes();
        boxes.take();
        EXPECT_EQ(shown.size(), 1u);
        if (shown.size() != 1)
            return "(not one box)";
        EXPECT_EQ(shown[0].kind, BoxKind::Error);
        return shown[0].text;
    }

    BoxRecorder boxes;
};

// One program runs one kiosk's windows; another kiosk is its store, which is all of it the server
// sees. (Eight kiosks with their windows, each a process, are in eight_kiosks_test.cpp.)
TEST_F(KioskPages, ANameIsAcceptedOnceOverKiosksInAnyLetterCase) {
    auto other = kiosk();
    ASSERT_TRUE(other->checkIn("Петрова Анна").accepted);

    auto session = startKiosk();
    BallotDriver voter(session->kiosk());
    voter.openVoting();
    voter.checkIn("Иванов Иван");
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_TRUE(voter.panelShown(PostId::Prezident));

    for (const QString& name : {QString("иВАНОВ иВАН"), QString("пЕТРОВА аННА")}) {
        voter.openVoting();
        voter.checkIn(name);
        EXPECT_EQ(boxes.take(),
                  std::vector<QString>{"Уважаемый " + name + ", вы уже проголосовали!"});
        EXPECT_FALSE(voter.panelShown(PostId::Prezident));
        EXPECT_FALSE(voter.page(1)->isVisible());
    }
    EXPECT_FALSE(other->checkIn("ИВАНОВ ИВАН").accepted);
    EXPECT_EQ(adminSql("SELECT string_agg(folded_name, '|' ORDER BY folded_name) FROM urna.voters"),
              "иванов иван|петрова анна");
}

TEST_F(KioskPages, AVoteIsCountedOnTheServerAndItsPanelHides) {
    auto session = startKiosk();
    BallotDriver voter(session->kiosk());
    voter.openVoting();
    voter.checkIn("Иванов Иван");
    voter.vote(PostId::Prezident, 2);
    voter.vote(PostId::MinObr, 1);
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_FALSE(voter.panelShown(PostId::Prezident));
    EXPECT_FALSE(voter.panelShown(PostId::MinObr));
    EXPECT_EQ(serverCount(PostId::Prezident, 2), 1);
    EXPECT_EQ(serverCount(PostId::MinObr, 1), 1);
    EXPECT_EQ(adminSql("SELECT sum(count) FROM urna.counters"), "2");

    // The page's close stores nothing more, and the kiosk folder holds no count.
    voter.forward(1);
    EXPECT_EQ(adminSql("SELECT sum(count) FROM urna.counters"), "2");
    EXPECT_FALSE(fileExists(session->dir().path("urnacount1.ini")));
}

// The voter's ballot lives from the check-in to the end of the turn: "Закончить голосование" ends
// it on the server, and so does the reset of a ballot left open.
TEST_F(KioskPages, TheEndOfAVotersTurnEndsTheirBallotOnTheServer) {
    auto session = startKiosk();
    BallotDriver voter(session->kiosk());
    ManualClock clock;
    const std::unique_ptr<IdleWatch> watch = watchForABallotLeftOpen(session->kiosk(), clock);
    const auto ballots = [&] { return adminSql("SELECT count(*) FROM urna.ballots"); };
    voter.openVoting();
    voter.checkIn("Иванов Иван");
    EXPECT_EQ(ballots(), "1");
    voter.vote(PostId::Prezident, 2);
    voter.forward(1);
    voter.forward(2);
    voter.forward(3);
    EXPECT_EQ(ballots(), "0");

    voter.checkIn("Петров Пётр");
    EXPECT_EQ(ballots(), "1");
    clock.advance(kBallotIdleLimit);
    EXPECT_FALSE(voter.panelShown(PostId::Prezident));
    EXPECT_EQ(ballots(), "0");
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_EQ(serverCount(PostId::Prezident, 2), 1);
}

// A server restored with a schema older than the kiosk's: the kiosk's box says what to run.
TEST_F(KioskPages, AServerOfAnOlderSchemaIsNamedInTheKiosksBox) {
    auto session = startKiosk();
    BallotDriver voter(session->kiosk());
    voter.openVoting();
    adminSql("DROP FUNCTION urna.check_in_voter(text, text, bytea)");
    voter.checkIn("Иванов Иван");
    const QString box = takeErrorBox();
    EXPECT_TRUE(box.contains("не подготовлен к выборам: выполните «urna-operator server init»"))
        << box.toStdString();
    EXPECT_FALSE(voter.panelShown(PostId::Prezident));
}

TEST_F(KioskPages, ResultsPagesShowTheServersNamesAndCountsAtEachActivation) {
    auto results = startKiosk();
    Kiosk& kiosk = results->kiosk();
    auto other = this->kiosk();
    auto another = this->kiosk();
    checkInNewVoter(*other);
    checkInNewVoter(*another);
    // Closed polls open the results to the kiosk's own login; the ballots opened before the close
    // still count.
    adminSql("UPDATE urna.polls SET closed = true");
    click(widgetNamed(kiosk.Index, "InResultPic"));
    EXPECT_EQ(resultsNames(kiosk, PostId::Prezident).mid(0, 4),
              (QStringList{"Антонов", "Борисова", "Волков", "Громова"}));
    EXPECT_EQ(resultsCounts(kiosk, PostId::Prezident).mid(0, 4), (QStringList{"0", "0", "0", "0"}));

    // Votes cast on another kiosk, and a list changed there, show at the next activation.
    const int64_t version = other->listsVersion();
    other->castVote(PostId::Prezident, 3, version);
    another->castVote(PostId::Prezident, 3, version);
    other->castVote(PostId::MinObr, 1, version);
    kiosk.Index->Show();
    kiosk.resultsPage(ElectionPage::Page1).Show();
    EXPECT_EQ(resultsCounts(kiosk, PostId::Prezident).mid(0, 4), (QStringList{"0", "0", "2", "0"}));
    EXPECT_EQ(resultsCounts(kiosk, PostId::MinObr).mid(0, 1), QStringList{"1"});

    storeLists({"Жуков", "Зайцева"}, {"Дёмин"});
    kiosk.Index->Show();
    kiosk.resultsPage(ElectionPage::Page1).Show();
    EXPECT_EQ(resultsNames(kiosk, PostId::Prezident).mid(0, 2), (QStringList{"Жуков", "Зайцева"}));
    EXPECT_EQ(resultsCounts(kiosk, PostId::Prezident).mid(0, 3), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(resultsCounts(kiosk, PostId::MinObr).mid(0, 1), QStringList{"0"});
    EXPECT_TRUE(boxes.take().empty());
}

TEST_F(KioskPages, TheOperatorSignsInToTheServerAndASetupPageStoresItsListsZeroingTheirCounts) {
    auto voting = this->kiosk();
    const int64_t version = voting->listsVersion();
    checkInNewVoter(*voting);
    voting->castVote(PostId::Prezident, 1, version);
    voting->castVote(PostId::Mculture, 4, version);

    auto session = startKiosk();
    Kiosk& kiosk = session->kiosk();
    // The server checks the password: a wrong one opens nothing.
    signInOnMainWindow(kiosk, kOperatorLogin, "не тот пароль");
    EXPECT_FALSE(widgetNamed(kiosk.Index, "InOptionsPic")->isEnabled());
    signInOnMainWindow(kiosk, kOperatorLogin, kOperatorPassword);
    ASSERT_TRUE(widgetNamed(kiosk.Index, "InOptionsPic")->isEnabled());
    EXPECT_EQ(adminSql("SELECT count(*) FROM pg_stat_activity WHERE usename = '" +
                       std::string(kOperatorLogin) + "' AND datname = '" + database() + "'"),
              "1");

    click(widgetNamed(kiosk.Index, "InOptionsPic"));
    makeListOnSetupPage(kiosk, PostId::Prezident, {"Ильин Илья", "Кузнецова Катя"});
    click(widgetNamed(&kiosk.setupPage(ElectionPage::Page1), "OpNextBtn1"));
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_EQ(serverList(PostId::Prezident), "Ильин Илья|Кузнецова Катя|#|#|#|#|#|#|#|#");
    EXPECT_EQ(serverList(PostId::MinObr), "Дёмин|#|#|#|#|#|#|#|#|#");
    EXPECT_EQ(serverCount(PostId::Prezident, 1), 0);
    EXPECT_EQ(serverCount(PostId::Mculture, 4), 1) << "a post not stored keeps its counts";
    EXPECT_GT(voting->listsVersion(), version);

    // "Завершить" ends the operator's session and its connection.
    click(widgetNamed(&kiosk.setupPage(ElectionPage::Page2), "OpNextBtn2"));
    click(widgetNamed(&kiosk.setupPage(ElectionPage::Page3), "OpShutDownBtn"));
    EXPECT_FALSE(widgetNamed(kiosk.Index, "InOptionsPic")->isEnabled());
    for (int wait = 0; wait < 200; ++wait) {
        if (adminSql("SELECT count(*) FROM pg_stat_activity WHERE usename = '" +
                     std::string(kOperatorLogin) + "'") == "0")
            break;
        QTest::qWait(10);
    }
    EXPECT_EQ(adminSql("SELECT count(*) FROM pg_stat_activity WHERE usename = '" +
                       std::string(kOperatorLogin) + "'"),
              "0");
}

// A wrong password after a right one ends the operator's session whole: the open setup page
// stores its list while the session lasts and closes, the settings close with it, and the kiosk
// closes without anyone signing in again. A kiosk's own login is no operator's sign-in.
TEST_F(KioskPages, AFailedSignInEndsTheSessionAndTheKioskClosesWithoutOne) {
    auto session = startKiosk();
    Kiosk& kiosk = session->kiosk();
    auto* login = named<QLineEdit>(kiosk.Index, "InLogEdit");
    signInOnMainWindow(kiosk, kOperatorLogin, kOperatorPassword);
    click(widgetNamed(kiosk.Index, "InOptionsPic"));
    makeListOnSetupPage(kiosk, PostId::Prezident, {"Ильин Илья"});

    signInOnMainWindow(kiosk, kOperatorLogin, "не тот пароль");
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_EQ(login->text(), "Попробуйте ещё");
    EXPECT_EQ(serverList(PostId::Prezident), "Ильин Илья|#|#|#|#|#|#|#|#|#");
    EXPECT_FALSE(kiosk.setupPage(ElectionPage::Page1).isVisible());
    EXPECT_FALSE(widgetNamed(kiosk.Index, "InOptionsPic")->isEnabled());

    signInOnMainWindow(kiosk, kKioskLogin, "kiosk-secret");
    EXPECT_EQ(login->text(), "Попробуйте ещё");
    EXPECT_FALSE(widgetNamed(kiosk.Index, "InOptionsPic")->isEnabled());

    EXPECT_TRUE(kiosk.end());
    EXPECT_TRUE(boxes.take().empty());
}

TEST_F(KioskPages, AListStoredOnAnotherKioskReachesTheBallotBeforeItOpens) {
    auto session = startKiosk();
    BallotDriver voter(session->kiosk());
    voter.openVoting();
    EXPECT_EQ(ballotNames(session->kiosk(), PostId::Prezident).mid(0, 4),
              (QStringList{"Антонов", "Борисова", "Волков", "Громова"}));

    storeLists({"Ильин Илья", "Кузнецова Катя"}, {"Дёмин"});
    voter.checkIn("Иванов Иван");
    EXPECT_EQ(ballotNames(session->kiosk(), PostId::Prezident).mid(0, 2),
              (QStringList{"Ильин Илья", "Кузнецова Катя"}));
    EXPECT_FALSE(shown(voter.radio(PostId::Prezident, 3)));
    voter.vote(PostId::Prezident, 2);
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_EQ(serverCount(PostId::Prezident, 2), 1);
}

// The changed lists cannot be read for the ballot: the voter, told to try again, is not turned
// away as having voted. (They are read in the check-in's own statement, which then records
// nothing.)
TEST_F(KioskPages, ACheckInWhoseBallotCannotBeRelabelledOpensItAtTheNextPress) {
    auto session = startKiosk();
    BallotDriver voter(session->kiosk());
    voter.openVoting();
    storeLists({"Ильин Илья", "Кузнецова Катя"}, {"Дёмин"});
    adminSql("REVOKE EXECUTE ON FUNCTION urna.read_lists(smallint[]) FROM urna_kiosk");
    voter.checkIn("Иванов Иван");
    std::vector<QString> texts = boxes.take();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FALSE(voter.panelShown(PostId::Prezident));
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.voters"), "0");

    adminSql("GRANT EXECUTE ON FUNCTION urna.read_lists(smallint[]) TO urna_kiosk");
    click(voter.control(1, "VFActivEditBtn"));
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_TRUE(voter.panelShown(PostId::Prezident));
    EXPECT_EQ(ballotNames(session->kiosk(), PostId::Prezident).mid(0, 2),
              (QStringList{"Ильин Илья", "Кузнецова Катя"}));

    // Another name typed in is a check-in of its own.
    voter.forward(1);
    voter.forward(2);
    voter.forward(3);
    voter.checkIn("Иванов Иван");
    EXPECT_EQ(boxes.take(), std::vector<QString>{kRefusal});
}

// The lists cannot be read from the start: no check-in is recorded until they can.
TEST_F(KioskPages, ListsThatCannotBeReadTakeNoCheckInUntilTheyCan) {
    adminSql("REVOKE EXECUTE ON FUNCTION urna.read_lists(smallint[]) FROM urna_kiosk");
    auto session = startKiosk();
    EXPECT_FALSE(boxes.take().empty());
    BallotDriver voter(session->kiosk());
    voter.openVoting();
    for (int press = 0; press < 2; ++press) {
        voter.checkIn("Иванов Иван");
        EXPECT_TRUE(takeErrorBox().contains("не разрешает это действие")) << press;
    }
    EXPECT_FALSE(voter.panelShown(PostId::Prezident));
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.voters"), "0");

    adminSql("GRANT EXECUTE ON FUNCTION urna.read_lists(smallint[]) TO urna_kiosk");
    click(voter.control(1, "VFActivEditBtn"));
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_TRUE(voter.panelShown(PostId::Prezident));
    EXPECT_EQ(ballotNames(session->kiosk(), PostId::Prezident).mid(0, 4),
              (QStringList{"Антонов", "Борисова", "Волков", "Громова"}));
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.voters"), "1");
}

TEST_F(KioskPages, AVoteOnListsChangedMeanwhileIsRefusedAndTheBallotRelabelled) {
    auto session = startKiosk();
    BallotDriver voter(session->kiosk());
    voter.openVoting();
    voter.checkIn("Иванов Иван");
    storeLists({"Жуков", "Зайцева"}, {"Дёмин"});

    voter.vote(PostId::Prezident, 1);
    EXPECT_EQ(takeErrorBox(),
              QString::fromStdString("Списки кандидатов на сервере выборов " + serverLabel() +
                                     " изменились. Голос не учтён: бюллетень обновлён, "
                                     "проголосуйте ещё раз."));
    EXPECT_EQ(adminSql("SELECT coalesce(sum(count), 0) FROM urna.counters"), "0");
    EXPECT_TRUE(voter.panelShown(PostId::Prezident));
    EXPECT_EQ(ballotNames(session->kiosk(), PostId::Prezident).mid(0, 2),
              (QStringList{"Жуков", "Зайцева"}));
    EXPECT_FALSE(voter.radio(PostId::Prezident, 1)->isChecked());

    voter.vote(PostId::Prezident, 2);
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_FALSE(voter.panelShown(PostId::Prezident));
    EXPECT_EQ(serverCount(PostId::Prezident, 2), 1);
}

// The operator starts a new election while a voter is half-way through the ballot: that voter's
// check-in belongs to the election that ended, so the next press counts nothing anywhere and
// closes the ballot; the name checks in to the new election, once, and votes there.
TEST_F(KioskPages, ANewElectionMidBallotClosesItAndTheVoterChecksInToTheNewOne) {
    auto session = startKiosk();
    BallotDriver voter(session->kiosk());
    voter.openVoting();
    voter.checkIn("Иванов Иван");
    voter.vote(PostId::Prezident, 1);
    ASSERT_EQ(serverCount(PostId::Prezident, 1), 1);
    signInOperator()->newElection(/*keepLists=*/true);

    voter.vote(PostId::MinObr, 1);
    EXPECT_EQ(takeErrorBox(), kNewElectionText);
    EXPECT_EQ(adminSql("SELECT coalesce(sum(count), 0) FROM urna.counters"), "0");
    for (const ElectionPage page : kPages) {
        for (const Side side : kSides) {
            EXPECT_FALSE(voter.panelShown(postAt(page, side))) << pageNumber(page);
            EXPECT_FALSE(session->kiosk().ballotPage(page).postOpen(side)) << pageNumber(page);
        }
    }

    voter.checkIn("Иванов Иван");
    EXPECT_TRUE(boxes.take().empty());
    voter.vote(PostId::MinObr, 1);
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_EQ(serverCount(PostId::MinObr, 1), 1);
    EXPECT_EQ(serverCount(PostId::Prezident, 1), 0);
    EXPECT_EQ(adminSql("SELECT string_agg(election || ':' || post || ':' || slot || '=' || count, "
                       "' ') FROM urna.archived_counters WHERE count > 0"),
              "1:1:1=1");

    voter.forward(1);
    voter.forward(2);
    voter.forward(3);
    voter.checkIn("иванов иван");
    EXPECT_EQ(boxes.take(), (std::vector<QString>{"Уважаемый иванов иван, вы уже проголосовали!"}));
}

class ServerStopped : public KioskPages {
protected:
    void TearDown() override {
        if (!testServer().running())
            testServer().start();
    }
    QString unreachable() const {
        return QString::fromStdString("Нет связи с сервером выборов " + serverLabel() +
                                      ". Ничего не записано, попробуйте ещё раз: ");
    }
};

TEST_F(ServerStopped, TheErrorBoxNamesTheServerNothingIsCountedAndTheNextPressWorksOnceItIsBack) {
    auto session = startKiosk();
    BallotDriver voter(session->kiosk());
    voter.openVoting();
    voter.checkIn("Иванов Иван");

    testServer().stopImmediately();
    voter.vote(PostId::Prezident, 2);
    QString box = takeErrorBox();
    EXPECT_TRUE(box.startsWith(unreachable())) << box.toStdString();
    EXPECT_FALSE(box.contains("kiosk-secret"));
    EXPECT_TRUE(voter.panelShown(PostId::Prezident));
    EXPECT_TRUE(voter.radio(PostId::Prezident, 2)->isChecked()) << "the voter's choice stays";

    // The results page cannot be read either; it says so and the kiosk goes on.
    click(widgetNamed(session->kiosk().Index, "InResultPic"));
    box = takeErrorBox();
    EXPECT_TRUE(box.startsWith(unreachable())) << box.toStdString();

    testServer().start();
    EXPECT_EQ(serverCount(PostId::Prezident, 2), 0);
    session->kiosk().ballotPage(ElectionPage::Page1).Show();
    voter.vote(PostId::Prezident, 2);
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_FALSE(voter.panelShown(PostId::Prezident));
    EXPECT_EQ(serverCount(PostId::Prezident, 2), 1);
}

TEST_F(ServerStopped, ACheckInWhileItIsDownRecordsNothingAndIsAcceptedOnceItIsBack) {
    auto session = startKiosk();
    BallotDriver voter(session->kiosk());
    voter.openVoting();
    testServer().stopImmediately();
    voter.checkIn("Иванов Иван");
    const std::vector<QString> texts = boxes.take();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].startsWith(unreachable())) << texts[0].toStdString();
    EXPECT_FALSE(voter.panelShown(PostId::Prezident));

    testServer().start();
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.voters"), "0");
    click(voter.control(1, "VFActivEditBtn"));
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_TRUE(voter.panelShown(PostId::Prezident));
    EXPECT_EQ(adminSql("SELECT count(*) FROM urna.voters"), "1");
}

TEST_F(ServerStopped, AKioskStartedWhileItIsDownTakesTheServersListsOnceItIsBack) {
    testServer().stopImmediately();
    auto session = startKiosk();
    const std::vector<QString> texts = boxes.take();
    ASSERT_FALSE(texts.empty());
    for (const QString& text : texts)
        EXPECT_TRUE(text.startsWith(unreachable())) << text.toStdString();

    testServer().start();
    BallotDriver voter(session->kiosk());
    voter.openVoting();
    voter.checkIn("Иванов Иван");
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_EQ(ballotNames(session->kiosk(), PostId::Prezident).mid(0, 4),
              (QStringList{"Антонов", "Борисова", "Волков", "Громова"}));
    voter.vote(PostId::Prezident, 4);
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_FALSE(voter.panelShown(PostId::Prezident));
    EXPECT_EQ(serverCount(PostId::Prezident, 4), 1);
}

}  // namespace
}  // namespace urna::test
