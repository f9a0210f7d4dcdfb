// The operator sign-in on the main window.
#include <gtest/gtest.h>

#include "election/codec.h"
#include "election/operator_settings.h"
#include "election/paths.h"
#include "support/ui_driver.h"

namespace urna {
namespace {

using test::KioskSession;

class SignIn : public ::testing::Test {
protected:
    void SetUp() override {
        storeOperatorSettings(operatorSettingsPath(session.dir().exePath()),
                              utf8ToCp1251("Учитель"), "пароль 1");
    }
    QLineEdit* login() { return test::named<QLineEdit>(session.window("Index"), "InLogEdit"); }
    QLineEdit* password() { return test::named<QLineEdit>(session.window("Index"), "InPassEdit"); }
    bool settingsEnabled() {
        return test::widgetNamed(session.window("Index"), "InOptionsPic")->isEnabled();
    }
    void attempt(const QString& name, const QString& secret) {
        test::typeInto(login(), name);
        test::typeInto(password(), secret);
        test::click(test::widgetNamed(session.window("Index"), "InEnterBtn"));
    }

    KioskSession session;
};

TEST_F(SignIn, TheExactLoginAndPasswordOpenTheSettings) {
    attempt("Учитель", "пароль 1");
    EXPECT_EQ(login()->text(), "Открыто...");
    EXPECT_EQ(password()->text(), "");
    EXPECT_TRUE(settingsEnabled());
}

TEST_F(SignIn, AnythingElseFailsAndEmptiesThePassword) {
    const std::pair<QString, QString> attempts[] = {
        {"учитель", "пароль 1"},   // letter case
        {"Учитель ", "пароль 1"},  // a trailing blank
        {"Учитель", "пароль 2"},  {"Учитель", "пароль 1 "}, {"", ""},
    };
    for (const auto& [name, secret] : attempts) {
        attempt(name, secret);
        EXPECT_EQ(login()->text(), "Попробуйте ещё") << name.toStdString();
        EXPECT_EQ(password()->text(), "");
        EXPECT_FALSE(settingsEnabled());
    }
}

TEST_F(SignIn, EnterInThePasswordFieldSignsIn) {
    test::typeInto(login(), "Учитель");
    test::typeInto(password(), "пароль 1");
    test::pressEnter(password());
    EXPECT_EQ(login()->text(), "Открыто...");
    EXPECT_TRUE(settingsEnabled());
}

TEST_F(SignIn, PressingOkAgainFailsButLeavesTheSettingsOpen) {
    attempt("Учитель", "пароль 1");
    test::click(test::widgetNamed(session.window("Index"), "InEnterBtn"));
    EXPECT_EQ(login()->text(), "Попробуйте ещё");
    EXPECT_TRUE(settingsEnabled());
}

// The sign-in ends when the operator finishes the setup pages or voting starts; until the next
// sign-in no pupil can open the settings.
TEST_F(SignIn, EndsWithFinishAndWithTheVotingImage) {
    QWidget* index = session.window("Index");
    for (const bool byFinish : {true, false}) {
        SCOPED_TRACE(byFinish ? "Завершить" : "voting image");
        attempt("Учитель", "пароль 1");
        ASSERT_TRUE(settingsEnabled());
        test::click(test::widgetNamed(index, "InOptionsPic"));
        if (byFinish) {
            test::click(test::widgetNamed(session.window("OptionsForm1"), "OpNextBtn1"));
            test::click(test::widgetNamed(session.window("OptionsForm2"), "OpNextBtn2"));
            test::click(test::widgetNamed(session.window("OptionsForm3"), "OpShutDownBtn"));
        } else {
            test::typeInto(password(), "пар");  // half typed, and left
            test::click(test::widgetNamed(index, "InZorviPic"));
            EXPECT_TRUE(session.window("VoteForm1")->isVisible());
        }
        EXPECT_FALSE(settingsEnabled());
        EXPECT_EQ(login()->text(), "");
        EXPECT_EQ(password()->text(), "");
        test::closeBox(session.window("OptionsForm1"));
        test::click(test::widgetNamed(index, "InOptionsPic"));
        EXPECT_FALSE(session.window("OptionsForm1")->isVisible()) << "a click opens nothing";
    }
}

TEST(SignInWithoutSettings, EverySignInFails) {
    KioskSession session;
    auto* login = test::named<QLineEdit>(session.window("Index"), "InLogEdit");
    test::typeInto(login, "");
    test::click(test::widgetNamed(session.window("Index"), "InEnterBtn"));
    EXPECT_EQ(login->text(), "Попробуйте ещё");
    EXPECT_FALSE(test::widgetNamed(session.window("Index"), "InOptionsPic")->isEnabled());
}

}  // namespace
}  // namespace urna
