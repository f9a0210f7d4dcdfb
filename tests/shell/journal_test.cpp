// The kiosk's journal on standard error: a line for each event of the day, and never a voter's
// name or anything of a vote.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>

#include "folder_store/operator_settings.h"
#include "folder_store/paths.h"
#include "shell/startup.h"
#include "support/ballot_driver.h"
#include "support/kiosk_process.h"
#include "support/manual_clock.h"
#include "support/ui_driver.h"

namespace urna {
namespace {

using namespace std::chrono_literals;

const QString kVoters[] = {"Иванов Иван", "Петрова Анна", "Сидоров Пётр"};
const QStringList kCandidates{"Алексеев Алексей", "Борисова Бэлла"};

// The journal's lines of a process's standard error, without Qt's notes.
std::string journalLines(const std::string& text) {
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(at, 6, "urna: ") == 0)
            kept += text.substr(at, end - at);
        at = end;
    }
    return kept;
}

// A kiosk of its own for a day of the election.
class Day {
public:
    Day() {
        storeOperatorSettings(operatorSettingsPath(m_session.dir().exePath()), "admin", "secret");
    }

    // The day, the two voters choosing these slots, and all it wrote to standard error.
    std::string runWith(int firstChoice, int secondChoice) {
        testing::internal::CaptureStderr();
        signIn("wrong");
        signIn("secret");
        test::click(test::widgetNamed(index(), "InOptionsPic"));
        test::click(test::widgetNamed(m_session.window("OptionsForm1"), "OpPrezEditBtn"));
        test::makeListOnSetupPage(m_session.kiosk(), PostId::Prezident, kCandidates);
        m_ballot.openVoting();
        voteAndFinish(kVoters[0], firstChoice);
        voteAndFinish(kVoters[1], secondChoice);
        m_ballot.checkIn(kVoters[0]);  // again
        m_ballot.checkIn(kVoters[2]);
        m_clock.advance(kBallotIdleLimit);
        return testing::internal::GetCapturedStderr();
    }
    const test::BoxRecorder& boxes() const { return m_boxes; }

private:
    QWidget* index() { return m_session.window("Index"); }
    void signIn(const QString& password) {
        test::typeInto(test::named<QLineEdit>(index(), "InLogEdit"), "admin");
        test::typeInto(test::named<QLineEdit>(index(), "InPassEdit"), password);
        test::click(test::widgetNamed(index(), "InEnterBtn"));
    }
    void voteAndFinish(const QString& name, int slot) {
        m_ballot.checkIn(name);
        m_ballot.vote(PostId::Prezident, slot);
        for (int page = 1; page <= 3; ++page)
            m_ballot.forward(page);
    }

    test::BoxRecorder m_boxes;
    test::KioskSession m_session;
    test::BallotDriver m_ballot{m_session.kiosk()};
    test::ManualClock m_clock;
    std::unique_ptr<IdleWatch> m_watch = watchForABallotLeftOpen(m_session.kiosk(), m_clock);
};

TEST(Journal, TheDayIsJournaledWithoutANameOrAVote) {
    Day day;
    const std::string err = day.runWith(1, 2);
    EXPECT_EQ(journalLines(err),
              "urna: operator sign-in failed\n"
              "urna: operator sign-in accepted\n"
              "urna: error box: 'Кол - во кандидатов' is not a valid integer value.\n"
              "urna: list stored for Prezident, its counts zeroed\n"
              "urna: operator session ended\n"
              "urna: check-in refused: the name has voted\n"
              "urna: ballot left open: reset for the next voter after 3 minutes without input\n");
    ASSERT_EQ(day.boxes().boxes().size(), 2u);
    EXPECT_EQ(day.boxes().boxes()[1].text, "Уважаемый " + kVoters[0] + ", вы уже проголосовали!");
    for (const QString& name : QStringList(std::begin(kVoters), std::end(kVoters)) + kCandidates)
        EXPECT_EQ(err.find(name.toStdString()), std::string::npos) << name.toStdString();
}

// A count of lines next to the results would tell how the voters voted.
TEST(Journal, HowTheVotersVoteChangesNoLine) {
    const std::string oneWay = journalLines(Day().runWith(1, 2));
    EXPECT_EQ(journalLines(Day().runWith(2, 2)), oneWay);
    EXPECT_EQ(journalLines(Day().runWith(0, 1)), oneWay);
}

// An error at the check-in names the voter's marker file: the journal keeps only its folder.
TEST(JournalOfErrors, AMarkerFilesNameStaysOutOfTheJournal) {
    test::BoxRecorder boxes;
    test::KioskSession session(false);  // no voters folder: the check-in cannot be recorded
    test::BallotDriver ballot(session.kiosk());
    ballot.openVoting();
    testing::internal::CaptureStderr();
    ballot.checkIn(kVoters[0]);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string marker = votersFolder(session.dir().exePath()) + kVoters[0].toStdString();
    ASSERT_EQ(boxes.take().size(), 1u);
    EXPECT_EQ(err.find(kVoters[0].toStdString()), std::string::npos) << err;
    EXPECT_NE(journalLines(err).find("urna: error box: Cannot create file \"" +
                                     votersFolder(session.dir().exePath()) + "…\". "),
              std::string::npos)
        << err;
}

// The real program, as the desktop starts it and a service manager stops it.
TEST(JournalOfTheProgram, StartAndStopAreJournaled) {
    test::KioskDir dir;
    storeOperatorSettings(operatorSettingsPath(dir.exePath()), "admin", "secret");
    const std::string log = std::filesystem::temp_directory_path() /
                            ("urna-journal-" + std::to_string(::getpid()) + ".txt");
    std::string text;
    {
        test::KioskProcess kiosk(dir, log);
        ASSERT_TRUE(kiosk.waitUntilLocked());
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (journalLines(test::readFileBytes(log)).empty() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        const int status = kiosk.stop(SIGTERM);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        text = test::readFileBytes(log);
    }
    std::filesystem::remove(log);
    EXPECT_EQ(journalLines(text), "urna: kiosk started in " + dir.folder() +
                                      " (the election in this folder)\n"
                                      "urna: kiosk stopped\n")
        << text;
}

}  // namespace
}  // namespace urna
