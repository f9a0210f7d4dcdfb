// Whether commits wait for a standby, on a server that has none: server check says they do not,
// and a server whose schema cannot say (a schema from before the question) is a problem that
// status names beside the counts it still shows.
#include <gtest/gtest.h>

#include "election/operator_runner.h"
#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "server/server_fixture.h"
#include "support/kiosk_dir.h"

namespace urna::test {
namespace {

class CommitWaitTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        storeServerConninfo(operatorSettingsPath(m_kiosk.exePath()), kioskConninfo());
    }
    Outcome run(std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--kiosk", m_kiosk.folder()});
        return runOperator(arguments,
                           std::string(kOperatorLogin) + "\n" + kOperatorPassword + "\n");
    }
    KioskDir m_kiosk;
};

TEST_F(CommitWaitTest, ASingleServerWaitsForNoStandbyAndAnOldSchemaIsAProblem) {
    const Outcome check = run({"server", "check"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out,
              "Схема выборов: на сервере версия 6, у этой программы версия 6.\n"
              "Сервер выборов " +
                  testServer().socketFolder() +
                  ":5432 отвечает киоску; версия списков кандидатов: 0.\n"
                  "Записи не ждут резервного сервера.\n");

    adminSql("DROP FUNCTION urna.commit_wait()");
    const Outcome status = run({"status", "--password-stdin"});
    EXPECT_EQ(status.exitCode, 1) << status.err;
    EXPECT_NE(status.out.find("Отметилось избирателей: 0\n"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("не подготовлен к выборам: выполните «urna-operator server init»"),
              std::string::npos)
        << status.out;
}

}  // namespace
}  // namespace urna::test
