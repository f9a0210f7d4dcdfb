// urna-operator's journal: a line for each run's start and end and for what it changed, apart
// from its messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "election_fixture.h"
#include "operator_runner.h"

namespace urna {
namespace {

using test::KioskDir;
using test::Outcome;
using test::runOperator;

// Builds the whole expected journal, so callers compare with equality: {"lists started"} becomes
// "urna-operator: lists started\n". An empty list gives an empty string, which is how the help
// step below demands that nothing at all is written.
std::string journalOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "urna-operator: " + line + "\n";
    return text;
}

// The run picks the archive's name itself, so it is read back from the disk. Call this only after
// a successful move, because directory_iterator throws when archive/ does not exist. If there is
// not exactly one entry the result is empty, and the caller's comparison then fails on the missing
// path.
std::string onlyArchive(const KioskDir& kiosk) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(kiosk.path("archive")))
        found.push_back(entry.path().filename().string());
    return found.size() == 1 ? kiosk.path("archive/" + found[0] + "/") : "";
}

TEST(OperatorJournal, EveryRunSaysWhatItChangedAndHowItEnded) {
    KioskDir kiosk;
    const std::string csv = kiosk.path("lists.csv");
    // One candidate for each of two posts, so a successful import must journal exactly two "list
    // stored" lines.
    test::writeFileBytes(csv,
                         "post,slot,name\nПрезидент,1,Иванов Иван\n"
                         "Министр физкультуры,1,Ёлкина Ёлка\n");
    // The login is right and only the password is wrong, so the refusal rests on the password
    // alone.
    const std::string wrongSignIn = std::string(test::kLogin) + "\nwrong\n";
    const std::vector<std::string> lists{"lists",   "import",       csv,
                                         "--kiosk", kiosk.folder(), "--password-stdin"};
    struct Step {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;
        int exitCode;
        std::vector<std::string> journal;
    };
    // The steps share one kiosk folder and depend on their order: the first sets the sign-in that
    // the later ones must present. The second step sends the sign-in lines twice, once to be
    // accepted and once as the new sign-in. The pair stays the same, so the steps after it can go
    // on using it.
    const Step steps[] = {
        {"the first sign-in",
         {kiosk.folder(), "--password-stdin"},
         test::kSignInLines,
         0,
         {"sign-in started", "operator sign-in set", "sign-in ended, exit status 0"}},
        {"the sign-in changed",
         {kiosk.folder(), "--password-stdin"},
         test::kSignInLines + test::kSignInLines,
         0,
         {"sign-in started", "operator sign-in accepted", "operator sign-in changed",
          "sign-in ended, exit status 0"}},
        {"a wrong password",
         lists,
         wrongSignIn,
         1,
         {"lists started", "operator sign-in failed", "lists ended, exit status 1"}},
        {"lists stored",
         lists,
         test::kSignInLines,
         0,
         {"lists started", "operator sign-in accepted",
          "list stored for Prezident, its counts zeroed",
          "list stored for FizCulture, its counts zeroed", "lists ended, exit status 0"}},
        {"a help, which changes nothing", {"status", "--help"}, "", 0, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const Outcome outcome = runOperator(step.arguments, step.input);
        EXPECT_EQ(outcome.exitCode, step.exitCode) << outcome.err;
        // The whole journal is compared, so an extra line fails as well as a missing one: a
        // refused import may not report a stored list.
        EXPECT_EQ(outcome.journal, journalOf(step.journal));
    }

    test::checkIn(kiosk, 2);
    const Outcome moved = runOperator(
        {"new-election", "--kiosk", kiosk.folder(), "--password-stdin"}, test::kSignInLines);
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    EXPECT_EQ(moved.journal, journalOf({"new-election started", "operator sign-in accepted",
                                        "new election: the last one moved to " + onlyArchive(kiosk),
                                        "new-election ended, exit status 0"}));
    // The journal may name the archive, but this word for a voter must not appear in it.
    EXPECT_EQ(moved.journal.find("Избиратель"), std::string::npos) << moved.journal;
}

}  // namespace
}  // namespace urna
