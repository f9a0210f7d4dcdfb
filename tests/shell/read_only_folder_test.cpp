// A kiosk folder that cannot be written: a close with nothing to store goes on, so the kiosk can be
// closed; a page that holds what its file does not still keeps the kiosk open with its error box.
// The folder has no write bit, which the kiosk's writes refuse even for root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QTest>
#include <csignal>
#include <tuple>

#include "shell/termination.h"
#include "support/ballot_driver.h"
#include "support/ui_driver.h"

namespace urna {
namespace {

using test::BoxRecorder;

enum class Way { PageCloseBox, MainCloseBox, Terminate };

std::string wayName(Way way) {
    switch (way) {
        case Way::PageCloseBox:
            return "PageCloseBox";
        case Way::MainCloseBox:
            return "MainCloseBox";
        case Way::Terminate:
            return "KillTerm";
    }
    return {};
}

class ReadOnlyFolder : public ::testing::Test {
protected:
    // A voter votes for the President's first slot and finishes: every tally file holds what its
    // page holds, and ballot page 1 waits for the next voter. Then the folder becomes read-only.
    void SetUp() override {
        voter.openVoting();
        voter.checkIn("Иванов Иван");
        voter.vote(PostId::Prezident, 1);
        voter.forward(1);
        voter.forward(2);
        voter.forward(3);
        ASSERT_TRUE(voter.page(1)->isVisible());
        ASSERT_NE(tallyBytes().find("[Prezident]\r\nIdent0=1\r\n"), std::string::npos);
    }
    void makeFolderReadOnly() { ASSERT_EQ(chmod(session.dir().folder().c_str(), 0555), 0); }
    void TearDown() override { chmod(session.dir().folder().c_str(), 0755); }

    std::string tallyPath() { return session.dir().path("urnacount1.ini"); }
    std::string tallyBytes() { return test::readFileBytes(tallyPath()); }

    test::KioskSession session;
    TerminationSignals termination{session.kiosk()};
    test::BallotDriver voter{session.kiosk()};
};

class ClosingAReadOnlyFolder : public ReadOnlyFolder,
                               public ::testing::WithParamInterface<std::tuple<Way, bool>> {
protected:
    Way way() const { return std::get<0>(GetParam()); }
    bool pageChanged() const { return std::get<1>(GetParam()); }
    void close(const BoxRecorder& boxes) {
        switch (way()) {
            case Way::PageCloseBox:
                test::closeBox(voter.page(1));
                break;
            case Way::MainCloseBox:
                test::closeBox(session.window("Index"));
                break;
            case Way::Terminate:
                raise(SIGTERM);
                // The request is read by the event loop: wait until it ended or refused.
                QTRY_VERIFY_WITH_TIMEOUT(session.kiosk().ended() || !boxes.boxes().empty(), 5000);
                break;
        }
    }
};

TEST_P(ClosingAReadOnlyFolder, GoesOnUnlessThePageChanged) {
    std::string bytes = tallyBytes();
    if (pageChanged()) {
        // Changed by hand since the page stored it: the page's 1 differs from the file's 5.
        bytes.replace(bytes.find("Ident0=1"), 8, "Ident0=5");
        test::writeFileBytes(tallyPath(), bytes);
    }
    makeFolderReadOnly();
    BoxRecorder boxes;
    close(boxes);

    if (pageChanged()) {
        EXPECT_EQ(boxes.boxes().size(), 1u);
        if (!boxes.boxes().empty()) {
            EXPECT_EQ(boxes.boxes()[0].text,
                      "Unable to write to " + QString::fromStdString(tallyPath()) + ".");
        }
        EXPECT_TRUE(voter.page(1)->isVisible());
        EXPECT_FALSE(session.kiosk().ended());
    } else {
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text.toStdString();
        EXPECT_FALSE(voter.page(1)->isVisible());
        EXPECT_EQ(session.kiosk().ended(), way() != Way::PageCloseBox);
    }
    EXPECT_EQ(tallyBytes(), bytes);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Way, bool>>& info) {
    return wayName(std::get<0>(info.param)) + (std::get<1>(info.param) ? "Changed" : "Unchanged");
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingAReadOnlyFolder,
                         ::testing::Combine(::testing::Values(Way::PageCloseBox, Way::MainCloseBox,
                                                              Way::Terminate),
                                            ::testing::Bool()),
                         caseName);

// A voter who passes over every post closes all three pages, each with nothing to store, and the
// kiosk is ready for the next voter (the marker goes to the voters folder, which can be written).
TEST_F(ReadOnlyFolder, AVoterWhoCastsNothingGoesThroughEveryPage) {
    makeFolderReadOnly();
    const std::string bytes = tallyBytes();
    BoxRecorder boxes;
    voter.checkIn("Петров Пётр");
    voter.forward(1);
    EXPECT_TRUE(voter.page(2)->isVisible());
    voter.forward(2);
    EXPECT_TRUE(voter.page(3)->isVisible());
    voter.forward(3);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text.toStdString();
    EXPECT_FALSE(voter.page(3)->isVisible());
    EXPECT_TRUE(voter.page(1)->isVisible());
    EXPECT_EQ(voter.nameField()->text(), "");
    EXPECT_EQ(tallyBytes(), bytes);
}

}  // namespace
}  // namespace urna
