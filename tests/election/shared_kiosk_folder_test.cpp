// A kiosk folder shared with its group (the set-group-ID bit, as the kiosk session's folder has):
// the kiosk's user and the operator's account go on with each other's files through the group.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "election_fixture.h"
#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "folder_store/voter_markers.h"
#include "operator_runner.h"
#include "support/kiosk_dir.h"
#include "support/umask_scope.h"

namespace urna {
namespace {

using test::KioskDir;
using test::Outcome;
using test::runOperator;

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class SharedKioskFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(chmod(m_kiosk.folder().c_str(), 02770), 0); }
    std::string settings() const { return operatorSettingsPath(m_kiosk.exePath()); }
    Outcome status() { return runOperator({"status", "--kiosk", m_kiosk.folder()}, ""); }

    KioskDir m_kiosk;
};

// The kiosk's user reads the sign-in that the operator's account sets; others still do not.
TEST_F(SharedKioskFolder, TheSignInIsTheGroupsToReadAndStatusExpectsJustThat) {
    const Outcome set = runOperator({"--password-stdin", m_kiosk.folder()}, test::kSignInLines);
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(modeOf(settings()), 0640u);
    EXPECT_FALSE(contains(status().out, "права файла входа оператора")) << status().out;

    ASSERT_EQ(chmod(settings().c_str(), 0644), 0);
    EXPECT_TRUE(contains(status().out,
                         "права файла входа оператора " + settings() + " — 0644, должны быть 0640"))
        << status().out;
    // Stored again, a file that others could read is the owner's and the group's only.
    test::setSignIn(m_kiosk);
    EXPECT_EQ(modeOf(settings()), 0640u);

    // Without the bit the folder is one user's, and so is the file.
    ASSERT_EQ(chmod(m_kiosk.folder().c_str(), 0700), 0);
    test::setSignIn(m_kiosk);
    EXPECT_EQ(modeOf(settings()), 0600u);
}

// The operator's umask (022) would leave a new voters folder that the kiosk's user could not write
// its check-ins into.
TEST_F(SharedKioskFolder, ANewElectionLeavesAVotersFolderTheKioskCanCheckVotersInto) {
    test::setSignIn(m_kiosk);
    test::storeList(m_kiosk, PostId::Prezident, {"Иванов Иван"});
    test::storeCounts(m_kiosk, PostId::Prezident, {1});
    test::checkIn(m_kiosk, 1);
    {
        const test::UmaskScope operatorsMask(022);
        const Outcome outcome = runOperator(
            {"new-election", "--kiosk", m_kiosk.folder(), "--password-stdin"}, test::kSignInLines);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    }
    const std::string voters = votersFolder(m_kiosk.exePath());
    EXPECT_EQ(modeOf(voters), 02775u);

    // The kiosk session's umask: the kiosk's check-ins are the group's to write and remove.
    const test::UmaskScope kiosksMask(007);
    writeVoterMarker(m_kiosk.exePath(), "Петров Пётр");
    EXPECT_EQ(modeOf(voters + test::listFolder(voters)), 0660u) << test::listFolder(voters);
}

}  // namespace
}  // namespace urna
