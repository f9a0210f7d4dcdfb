// The same way through the windows on the kiosk folder and on the server: what the operator and
// the voters see does not depend on where the election is kept.
#include <gtest/gtest.h>

#include "base/codec.h"
#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "kiosks/kiosks_fixture.h"
#include "results/results_page.h"
#include "setup/setup_page.h"
#include "shell/main.h"

namespace urna::test {
namespace {

enum class Store { Folder, Server };

class BothStores : public KiosksOnServer, public ::testing::WithParamInterface<Store> {
protected:
    void SetUp() override {
        KiosksOnServer::SetUp();
        session = GetParam() == Store::Folder ? std::make_unique<KioskSession>() : startKiosk();
        storeOperatorSettings(operatorSettingsPath(session->dir().exePath()),
                              utf8ToCp1251(kOperatorLogin), kOperatorPassword);
    }
    Kiosk& kiosk() { return session->kiosk(); }

    // The operator signs in, makes page 1's two lists, and goes through to "Завершить".
    void setUpPage1(const QStringList& president, const QStringList& education) {
        signInOnMainWindow(kiosk(), kOperatorLogin, kOperatorPassword);
        click(widgetNamed(kiosk().Index, "InOptionsPic"));
        makeListOnSetupPage(kiosk(), PostId::Prezident, president);
        makeListOnSetupPage(kiosk(), PostId::MinObr, education);
        click(widgetNamed(&kiosk().setupPage(ElectionPage::Page1), "OpNextBtn1"));
        click(widgetNamed(&kiosk().setupPage(ElectionPage::Page2), "OpNextBtn2"));
        click(widgetNamed(&kiosk().setupPage(ElectionPage::Page3), "OpShutDownBtn"));
    }
    // While the polls are open the results are the operator's to see.
    void openResults() {
        kiosk().Index->Show();
        if (!widgetNamed(kiosk().Index, "InOptionsPic")->isEnabled())
            signInOnMainWindow(kiosk(), kOperatorLogin, kOperatorPassword);
        click(widgetNamed(kiosk().Index, "InResultPic"));
    }

    BoxRecorder boxes;
    std::unique_ptr<KioskSession> session;
};

TEST_P(BothStores, TheOperatorsListsReachTheBallotAndTheVotesTheResults) {
    setUpPage1({"Антонов", "Борисова", "Волков"}, {"Дёмин"});
    BallotDriver voter(kiosk());
    voter.openVoting();
    voter.checkIn("Иванов Иван");
    EXPECT_EQ(ballotNames(kiosk(), PostId::Prezident).mid(0, 3),
              (QStringList{"Антонов", "Борисова", "Волков"}));
    EXPECT_FALSE(shown(voter.radio(PostId::Prezident, 4)));
    voter.vote(PostId::Prezident, 2);
    voter.vote(PostId::MinObr, 1);
    voter.forward(1);
    voter.vote(PostId::Mculture, 0);
    voter.forward(2);
    voter.forward(3);
    voter.checkIn("Петрова Анна");
    voter.vote(PostId::Prezident, 2);
    voter.vote(PostId::MinObr, 0);
    voter.forward(1);
    EXPECT_TRUE(boxes.take().empty());

    openResults();
    EXPECT_EQ(resultsNames(kiosk(), PostId::Prezident).mid(0, 3),
              (QStringList{"Антонов", "Борисова", "Волков"}));
    EXPECT_EQ(resultsCounts(kiosk(), PostId::Prezident).mid(0, 3), (QStringList{"0", "2", "0"}));
    EXPECT_EQ(resultsNames(kiosk(), PostId::MinObr).mid(0, 1), QStringList{"Дёмин"});
    EXPECT_EQ(resultsCounts(kiosk(), PostId::MinObr).mid(0, 1), QStringList{"1"});
    EXPECT_TRUE(boxes.take().empty());

    // A new list zeroes its post's counts; the other post's stay.
    setUpPage1({"Жуков", "Зайцева"}, {"Дёмин"});
    openResults();
    EXPECT_EQ(resultsNames(kiosk(), PostId::Prezident).mid(0, 2),
              (QStringList{"Жуков", "Зайцева"}));
    EXPECT_EQ(resultsCounts(kiosk(), PostId::Prezident).mid(0, 3), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(resultsCounts(kiosk(), PostId::MinObr).mid(0, 1), QStringList{"0"});
}

// A new list reaches the store with its zeroed counts when its setup page closes, not before:
// until then the ballot counts on the list it shows. A list stored once is not stored again, so
// the votes cast on it stay.
TEST_P(BothStores, ANewListIsStoredWithItsZeroedCountsAtTheCloseAndOnce) {
    setUpPage1({"Антонов", "Борисова"}, {"Дёмин"});
    BallotDriver voter(kiosk());
    voter.openVoting();
    voter.checkIn("Иванов Иван");
    voter.vote(PostId::Prezident, 2);
    voter.vote(PostId::MinObr, 1);
    voter.forward(1);
    voter.forward(2);
    voter.forward(3);

    signInOnMainWindow(kiosk(), kOperatorLogin, kOperatorPassword);
    click(widgetNamed(kiosk().Index, "InOptionsPic"));
    makeListOnSetupPage(kiosk(), PostId::Prezident, {"Жуков", "Зайцева"});
    voter.checkIn("Петрова Анна");
    EXPECT_EQ(ballotNames(kiosk(), PostId::Prezident).mid(0, 2),
              (QStringList{"Антонов", "Борисова"}));
    voter.vote(PostId::Prezident, 2);
    openResults();
    EXPECT_EQ(resultsNames(kiosk(), PostId::Prezident).mid(0, 2),
              (QStringList{"Антонов", "Борисова"}));
    EXPECT_EQ(resultsCounts(kiosk(), PostId::Prezident).mid(0, 2), (QStringList{"0", "2"}));

    click(widgetNamed(&kiosk().setupPage(ElectionPage::Page1), "OpNextBtn1"));
    EXPECT_EQ(ballotNames(kiosk(), PostId::Prezident).mid(0, 2), (QStringList{"Жуков", "Зайцева"}));
    openResults();
    EXPECT_EQ(resultsNames(kiosk(), PostId::Prezident).mid(0, 2),
              (QStringList{"Жуков", "Зайцева"}));
    EXPECT_EQ(resultsCounts(kiosk(), PostId::Prezident).mid(0, 2), (QStringList{"0", "0"}));
    EXPECT_EQ(resultsCounts(kiosk(), PostId::MinObr).mid(0, 1), QStringList{"1"});
    click(widgetNamed(&kiosk().setupPage(ElectionPage::Page2), "OpNextBtn2"));
    click(widgetNamed(&kiosk().setupPage(ElectionPage::Page3), "OpShutDownBtn"));

    voter.openVoting();
    voter.checkIn("Сидоров Пётр");
    voter.vote(PostId::Prezident, 1);
    signInOnMainWindow(kiosk(), kOperatorLogin, kOperatorPassword);
    click(widgetNamed(kiosk().Index, "InOptionsPic"));
    click(widgetNamed(&kiosk().setupPage(ElectionPage::Page1), "OpNextBtn1"));
    click(widgetNamed(&kiosk().setupPage(ElectionPage::Page2), "OpNextBtn2"));
    click(widgetNamed(&kiosk().setupPage(ElectionPage::Page3), "OpShutDownBtn"));
    openResults();
    EXPECT_EQ(resultsCounts(kiosk(), PostId::Prezident).mid(0, 2), (QStringList{"1", "0"}));
    EXPECT_TRUE(boxes.take().empty());
}

TEST_P(BothStores, ANameThatCheckedInIsRefusedInAnyLetterCaseAfterARestart) {
    BallotDriver(kiosk()).openVoting();
    BallotDriver(kiosk()).checkIn("Ёлкин Пётр");
    EXPECT_TRUE(boxes.take().empty());
    session->restart();
    BallotDriver voter(kiosk());
    voter.openVoting();
    voter.checkIn("ёЛКИН пЁТР");
    EXPECT_EQ(boxes.take(), std::vector<QString>{"Уважаемый ёЛКИН пЁТР, вы уже проголосовали!"});
    EXPECT_FALSE(voter.panelShown(PostId::Prezident));
    voter.openVoting();
    voter.checkIn("Елкин Петр");
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_TRUE(voter.panelShown(PostId::Prezident));
}

// Letters that windows-1251 lacks are part of the name: names that differ in them are two voters,
// letter case folds in them too, and the refusal shows the name as typed.
TEST_P(BothStores, EveryLetterOfANameCounts) {
    const struct {
        QString name;
        bool refused;
    } steps[] = {
        {"Ұлан Қасым", false},    {"Үлан Ғасым", false},   {"ҰЛАН ҚАСЫМ", true},
        {"王伟", false},          {"李娜", false},         {"王伟", true},
        {"Ağayeva Şəhla", false}, {"AĞAYEVA ŞƏHLA", true},
    };
    BallotDriver voter(kiosk());
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name.toStdString());
        voter.openVoting();
        voter.checkIn(step.name);
        if (step.refused) {
            EXPECT_EQ(boxes.take(),
                      std::vector<QString>{"Уважаемый " + step.name + ", вы уже проголосовали!"});
        } else {
            EXPECT_TRUE(boxes.take().empty());
        }
        EXPECT_EQ(voter.panelShown(PostId::Prezident), !step.refused);
    }
}

INSTANTIATE_TEST_SUITE_P(, BothStores, ::testing::Values(Store::Folder, Store::Server),
                         [](const ::testing::TestParamInfo<Store>& info) {
                             return info.param == Store::Folder ? "Folder" : "Server";
                         });

}  // namespace
}  // namespace urna::test
