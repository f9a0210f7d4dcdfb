/*
 * Checks that operatorSignInMatches accepts the login and password last stored by
 * storeOperatorSettings, and refuses near misses and unusable settings. A test builds its own
 * kiosk folder, fills the settings file through the store or byte by byte, and then signs in
 * through the path of the executable, from which the settings path is derived too. Logins travel
 * as windows-1251 bytes and passwords as UTF-8. A refused store shows as an exception, a refused
 * sign-in as a plain false.
 */
#include "folder_store/operator_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "base/codec.h"
#include "base/error.h"
#include "folder_store/paths.h"
#include "support/kiosk_dir.h"

namespace urna {
namespace {

using test::fileExists;
using test::KioskDir;
using test::readFileBytes;
using test::writeFileBytes;

// In windows-1251 each Cyrillic letter is one byte, so dropping the last byte in the "login cut
// short" row removes exactly one letter.
const std::string kLogin = utf8ToCp1251("Оператор");
const std::string kPassword = "Секрет 42";  // UTF-8, as the password field gives it

std::string settingsPath(const KioskDir& kiosk) {
    return operatorSettingsPath(kiosk.exePath());
}

// The mask keeps the setuid, setgid and sticky bits next to the permissions, so 0600 matches only
// when those are clear too. A failed stat gives 0, which differs from the expected 0600, so a
// missing file fails the check.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// The message of the error that storeOperatorSettings raises, or "" when it raises none.
std::string storeFailure(const std::string& path, std::string_view login,
                         std::string_view password) {
    try {
        storeOperatorSettings(path, login, password);
    } catch (const Error& error) {
        return error.message();
    }
    return "";
}

TEST(OperatorSettings, SignInMatchesOnlyTheExactLoginAndPassword) {
    KioskDir kiosk;
    storeOperatorSettings(settingsPath(kiosk), kLogin, kPassword);

    EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), kLogin, kPassword));
    // Each row spoils one of the two values and keeps the other right, so a row that is accepted
    // points to the comparison of the spoiled value.
    const struct {
        const char* what;
        std::string login;
        std::string password;
    } failing[] = {
        {"login in other case", utf8ToCp1251("оператор"), kPassword},
        {"login with a trailing blank", kLogin + " ", kPassword},
        {"login with a leading blank", " " + kLogin, kPassword},
        {"login cut short", kLogin.substr(0, kLogin.size() - 1), kPassword},
        {"empty login", "", kPassword},
        {"wrong password", kLogin, "Секрет 43"},
        {"password in other case", kLogin, "секрет 42"},
        {"password with a trailing blank", kLogin, kPassword + " "},
        {"empty password", kLogin, ""},
        // The login is held in windows-1251; its UTF-8 form is another text.
        {"login in UTF-8", "Оператор", kPassword},
    };
    for (const auto& attempt : failing) {
        EXPECT_FALSE(operatorSignInMatches(kiosk.exePath(), attempt.login, attempt.password))
            << attempt.what;
    }
}

TEST(OperatorSettings, LoginKeepsItsOwnBlanksAndQuotes) {
    for (const std::string login : {" admin ", "\"admin\"", "'x'", "a=b;c"}) {
        KioskDir kiosk;
        storeOperatorSettings(settingsPath(kiosk), login, kPassword);
        EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), login, kPassword)) << login;
        // The first two logins become "admin" once trimmed or unquoted, so this catches an ini
        // reader that strips the blanks or quotes belonging to the login.
        EXPECT_FALSE(operatorSignInMatches(kiosk.exePath(), "admin", kPassword)) << login;
    }
}

TEST(OperatorSettings, FileHoldsTheLoginAndAHashOnlyReadableByTheOwner) {
    KioskDir kiosk;
    storeOperatorSettings(settingsPath(kiosk), kLogin, kPassword);

    const std::string bytes = readFileBytes(settingsPath(kiosk));
    EXPECT_EQ(bytes.find(kPassword), std::string::npos);
    // The first word is searched for on its own as well, so a password cut at its blank would also
    // be noticed.
    EXPECT_EQ(bytes.find("Секрет"), std::string::npos);
    // A backward search from position 0 can match only at the start, so this tests a prefix. What
    // follows the algorithm name is not compared.
    EXPECT_EQ(bytes.rfind("[Operator]\r\nLogin=\"" + kLogin + "\"\r\nPassword=$argon2id$", 0), 0u)
        << bytes;
    EXPECT_EQ(modeOf(settingsPath(kiosk)), 0600u);
}

TEST(OperatorSettings, StoringAgainReplacesTheSettingsAndTightensTheMode) {
    KioskDir kiosk;
    writeFileBytes(settingsPath(kiosk), "[Operator]\r\nLogin=old\r\nPassword=old\r\n");
    chmod(settingsPath(kiosk).c_str(), 0644);

    // The first store replaces a file laid out by hand, the second one that the store wrote
    // itself.
    storeOperatorSettings(settingsPath(kiosk), kLogin, kPassword);
    storeOperatorSettings(settingsPath(kiosk), kLogin, "новый");

    EXPECT_FALSE(operatorSignInMatches(kiosk.exePath(), kLogin, kPassword));
    EXPECT_TRUE(operatorSignInMatches(kiosk.exePath(), kLogin, "новый"));
    EXPECT_FALSE(operatorSignInMatches(kiosk.exePath(), "old", "old"));
    EXPECT_EQ(modeOf(settingsPath(kiosk)), 0600u);
    // Only the settings file and the voters folder may remain, so a temporary or a backup copy
    // left by the stores would show up here.
    EXPECT_EQ(test::listFolder(kiosk.folder()), "urnaoperator.ini voters");
}

TEST(OperatorSettings, NoUsableSettingsMatchNothing) {
    const struct {
        const char* what;
        std::string bytes;  // the settings file; none when empty
    } cases[] = {
        {"no file", ""},
        {"no password", "[Operator]\r\nLogin=admin\r\n"},
        {"no login", "[Operator]\r\nPassword=$argon2id$v=19$m=65536,t=2,p=1$AAAA$AAAA\r\n"},
        {"malformed hash", "[Operator]\r\nLogin=admin\r\nPassword=$argon2id$v=19$garbage\r\n"},
        {"clear password instead of a hash", "[Operator]\r\nLogin=admin\r\nPassword=secret\r\n"},
        {"other section", "[Other]\r\nLogin=admin\r\nPassword=secret\r\n"},
    };
    for (const auto& settings : cases) {
        KioskDir kiosk;
        if (!settings.bytes.empty())
            writeFileBytes(settingsPath(kiosk), settings.bytes);
        EXPECT_FALSE(operatorSignInMatches(kiosk.exePath(), "admin", "secret")) << settings.what;
        // An absent or unusable password must not compare equal to an empty one typed in.
        EXPECT_FALSE(operatorSignInMatches(kiosk.exePath(), "admin", "")) << settings.what;
    }
}

TEST(OperatorSettings, UnreadableSettingsMatchNothing) {
    KioskDir kiosk;
    // A folder in the file's place cannot be read as a file, even by root.
    std::filesystem::create_directory(settingsPath(kiosk));
    // The call has to answer false here; an exception would fail the test.
    EXPECT_FALSE(operatorSignInMatches(kiosk.exePath(), "admin", "secret"));
}

TEST(OperatorSettings, RefusedStoreLeavesNoFile) {
    KioskDir kiosk;
    const std::string missingFolder = kiosk.path("missing/urnaoperator.ini");
    EXPECT_EQ(storeFailure(missingFolder, kLogin, kPassword),
              "Unable to write to " + missingFolder);

    EXPECT_EQ(storeFailure(settingsPath(kiosk), "", kPassword), "The operator login is empty");
    EXPECT_EQ(storeFailure(settingsPath(kiosk), kLogin, ""), "The operator password is empty");
    // A line feed inside the login would break the Login line of the ini file in two. It is
    // refused with the message of a failed write, not with one of its own.
    EXPECT_EQ(storeFailure(settingsPath(kiosk), "a\nb", kPassword),
              "Unable to write to " + settingsPath(kiosk));
    // Checked after three refusals on this path, so none of them may create the file before
    // rejecting its input.
    EXPECT_FALSE(fileExists(settingsPath(kiosk)));
}

}  // namespace
}  // namespace urna
