// The operator sign-in on the main window.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QRadioButton>

#include "base/codec.h"
#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "support/ui_driver.h"

namespace urna {
namespace {

using test::KioskSession;

// Drives the main window's sign-in by typing into its fields and clicking its controls, then reads
// the outcome from the login text, the password text and whether InOptionsPic is enabled. The
// fixture stores one login and password in the session's folder before each test, and attempt() is
// the usual way in. Later tests open setup pages from InOptionsPic and check that ending the
// session closes them and carries their lists to the ballot. Others check what keeps a session
// alive: a page still open, or a list that cannot be stored.
class SignIn : public ::testing::Test {
protected:
    // The session member is constructed before this runs, so the settings reach a folder whose
    // session already exists. The login is stored as CP1251 bytes, while the tests type it as
    // Unicode text.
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

    // Declared before the session, so the recorder is constructed first and destroyed last, and is
    // there for the session's whole life.
    test::BoxRecorder boxes;
    KioskSession session;
};

TEST_F(SignIn, TheExactLoginAndPasswordOpenTheSettings) {
    attempt("Учитель", "пароль 1");
    EXPECT_EQ(login()->text(), "Открыто...");
    EXPECT_EQ(password()->text(), "");
    EXPECT_TRUE(settingsEnabled());
}

TEST_F(SignIn, AnythingElseFailsAndEmptiesThePassword) {
    // Each pair misses the stored one by a single detail, except the last, which is blank in both
    // fields.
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

// A sign-in that fails ends the session before it.
TEST_F(SignIn, PressingOkAgainFailsAndEndsTheSession) {
    attempt("Учитель", "пароль 1");
    // The first sign-in left "Открыто..." as the login and an empty password, so this click
    // submits those two texts, which do not match the stored pair.
    test::click(test::widgetNamed(session.window("Index"), "InEnterBtn"));
    EXPECT_EQ(login()->text(), "Попробуйте ещё");
    EXPECT_FALSE(settingsEnabled());
}

// However the operator's session ends, every setup page closes and stores what it holds, so that
// no pupil finds one behind the ballot; until the next sign-in no pupil can open the settings.
TEST_F(SignIn, EveryWayOutClosesAndStoresTheSetupPagesAndEndsTheSession) {
    enum class Way { Finish, VotingImage, WrongSignIn, CloseBox };
    // Every way has its own candidate name: the folder outlives the restart, so a shared name
    // could be found on the ballot from the round before, even if this round stored nothing.
    const std::pair<Way, QString> ways[] = {
        {Way::Finish, "Завершить"},
        {Way::VotingImage, "Голосование"},
        {Way::WrongSignIn, "Неверный Пароль"},
        {Way::CloseBox, "Крестик Окна"},
    };
    for (const auto& [way, candidate] : ways) {
        SCOPED_TRACE(candidate.toStdString());
        session.restart();
        // Looked up after the restart, so the pointer belongs to the windows of this round.
        QWidget* index = session.window("Index");
        attempt("Учитель", "пароль 1");
        ASSERT_TRUE(settingsEnabled());
        test::click(test::widgetNamed(index, "InOptionsPic"));
        test::makeListOnSetupPage(session.kiosk(), PostId::Prezident, {candidate});
        switch (way) {
            case Way::Finish:
                test::click(test::widgetNamed(session.window("OptionsForm1"), "OpNextBtn1"));
                test::click(test::widgetNamed(session.window("OptionsForm2"), "OpNextBtn2"));
                test::click(test::widgetNamed(session.window("OptionsForm3"), "OpShutDownBtn"));
                break;
            case Way::VotingImage:
                // Without this text the later check for an empty password would prove nothing
                // here, as the successful sign-in has already emptied the field.
                test::typeInto(password(), "пар");  // half typed, and left
                test::click(test::widgetNamed(index, "InZorviPic"));
                EXPECT_TRUE(session.window("VoteForm1")->isVisible());
                break;
            case Way::WrongSignIn:
                attempt("Учитель", "пароль 2");
                break;
            case Way::CloseBox:
                // Page 1 is the only setup page open in this round, so closing it is enough to end
                // the session.
                test::closeBox(session.window("OptionsForm1"));
                break;
        }
        for (const char* page : {"OptionsForm1", "OptionsForm2", "OptionsForm3"})
            EXPECT_FALSE(session.window(page)->isVisible()) << page;
        // The ballot's first button is read even where the ballot is not on show: the list must
        // have reached it by every way out.
        EXPECT_EQ(test::named<QRadioButton>(session.window("VoteForm1"), "VFPrRB1")->text(),
                  candidate);
        EXPECT_FALSE(settingsEnabled());
        EXPECT_EQ(login()->text(), way == Way::WrongSignIn ? "Попробуйте ещё" : "");
        EXPECT_EQ(password()->text(), "");
        test::click(test::widgetNamed(index, "InOptionsPic"));
        EXPECT_FALSE(session.window("OptionsForm1")->isVisible()) << "a click opens nothing";
        EXPECT_TRUE(boxes.take().empty());
    }
}

TEST_F(SignIn, TheCloseBoxEndsTheSessionWithTheLastSetupPageShown) {
    QWidget* index = session.window("Index");
    attempt("Учитель", "пароль 1");
    test::click(test::widgetNamed(index, "InOptionsPic"));
    test::click(test::widgetNamed(session.window("OptionsForm1"), "OpNextBtn1"));
    // Page 2 is open by now; this click brings page 1 up as well, so closing page 1 leaves one
    // setup page showing.
    test::click(test::widgetNamed(index, "InOptionsPic"));
    test::closeBox(session.window("OptionsForm1"));
    EXPECT_TRUE(settingsEnabled()) << "page 2 is still open";
    EXPECT_EQ(login()->text(), "Открыто...");
    test::closeBox(session.window("OptionsForm2"));
    EXPECT_FALSE(settingsEnabled());
    EXPECT_EQ(login()->text(), "");
}

// A setup page that cannot store its lists stays open with its error box, and the session goes on
// until the operator has put it right: voting does not start on lists that were not stored.
TEST_F(SignIn, ASetupPageThatCannotStoreKeepsTheSession) {
    const std::string candidates = candidateFilePath(session.dir().exePath(), ElectionPage::Page1);
    const std::string unableToWrite = "Unable to write to " + candidates + ".";
    QWidget* index = session.window("Index");
    attempt("Учитель", "пароль 1");
    test::click(test::widgetNamed(index, "InOptionsPic"));
    test::makeListOnSetupPage(session.kiosk(), PostId::Prezident, {"Новиков"});
    // Emptying the file makes it differ from the page's list, so closing the page has something to
    // write. It must come before the write permission is removed.
    test::writeFileBytes(candidates, "");
    ::chmod(candidates.c_str(), 0444);

    test::click(test::widgetNamed(index, "InZorviPic"));
    EXPECT_EQ(boxes.take(), std::vector<QString>{QString::fromStdString(unableToWrite)});
    EXPECT_FALSE(session.window("VoteForm1")->isVisible());
    // A wrong password would normally end the session, but that needs the page closed first. The
    // page fails to store again, so one new box appears and the settings stay enabled, though the
    // password is still emptied.
    attempt("Учитель", "пароль 2");
    EXPECT_EQ(boxes.take(), std::vector<QString>{QString::fromStdString(unableToWrite)});
    EXPECT_EQ(password()->text(), "");
    EXPECT_TRUE(session.window("OptionsForm1")->isVisible());
    EXPECT_TRUE(settingsEnabled());

    ::chmod(candidates.c_str(), 0644);
    // The same click that was refused above now goes through, as the file can be written again.
    test::click(test::widgetNamed(index, "InZorviPic"));
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_FALSE(session.window("OptionsForm1")->isVisible());
    EXPECT_TRUE(session.window("VoteForm1")->isVisible());
    EXPECT_FALSE(settingsEnabled());
}

// Uses no fixture, so no settings are stored: a blank login with an untouched password must not
// count as a match for missing settings.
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
