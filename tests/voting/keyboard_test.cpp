// A voter who uses the keyboard alone: Tab, the arrow keys, Space and Enter take them from the main
// window's voting image through the check-in and both posts of a page to "Далее", and the control
// that has the focus is marked.
#include <QApplication>
#include <QTest>

#include "support/pixels.h"
#include "voting/voting_fixture.h"

namespace urna {
namespace {

using test::pressKey;

class BallotKeys : public test::Voting {
protected:
    void SetUp() override {
        CandidateList president{"Иванов", "Петров", "Сидоров", "#", "#", "#", "#", "#", "#", "#"};
        CandidateList minObr{"Кузнецов", "#", "#", "#", "#", "#", "#", "#", "#", "#"};
        putLists(1, president, minObr);
        session.restart();
    }
    // Keys go to the active window.
    void waitUntilActive(QWidget* window) { ASSERT_TRUE(QTest::qWaitForWindowActive(window)); }
    // Presses Tab until the control has the focus; false if it does not within a round of the
    // page's controls.
    bool tabTo(const QString& name) {
        for (int i = 0; i < 30; ++i) {
            if (pressKey(Qt::Key_Tab) == name)
                return true;
        }
        return false;
    }
};

TEST_P(BallotKeys, AVoterOpensTheBallotChecksInVotesAndGoesOnByKeys) {
    waitUntilActive(session.window("Index"));
    ASSERT_EQ(pressKey(Qt::Key_Tab), "InPassEdit");
    ASSERT_EQ(pressKey(Qt::Key_Tab), "InEnterBtn");
    ASSERT_EQ(pressKey(Qt::Key_Tab), "InZorviPic");
    pressKey(Qt::Key_Return);
    waitUntilActive(page(1));
    ASSERT_EQ(QApplication::focusWidget(), nameField());
    test::typeInto(nameField(), "Иванов Иван");
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(test::shown(postPanel(PostId::Prezident)));

    EXPECT_EQ(pressKey(Qt::Key_Tab), "VFActivEditBtn");
    ASSERT_EQ(pressKey(Qt::Key_Tab), "VFPrRB1");
    EXPECT_EQ(pressKey(Qt::Key_Down), "VFPrRB2");
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(radio(PostId::Prezident, 2)->isChecked());
    ASSERT_TRUE(tabTo("VFPrezidentVoteBtn"));
    pressKey(Qt::Key_Space);
    EXPECT_FALSE(test::shown(postPanel(PostId::Prezident)));

    ASSERT_TRUE(tabTo("VFMobrRB1"));
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(tabTo("VFMobrVoteBtn"));
    pressKey(Qt::Key_Return);
    EXPECT_FALSE(test::shown(postPanel(PostId::MinObr)));

    ASSERT_TRUE(tabTo("VFNextBtn1"));
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(page(2)->isVisible());
    EXPECT_EQ(storedCounts(1),
              test::pageCounts({0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_P(BallotKeys, TheFocusedControlIsMarked) {
    openVoting();
    waitUntilActive(page(1));
    checkIn("Иванов Иван");
    for (const char* name :
         {"VFActivEdit", "VFActivEditBtn", "VFPrRB1", "VFPrezidentVoteBtn", "VFNextBtn1"}) {
        SCOPED_TRACE(name);
        QWidget* control = test::widgetNamed(page(1), name);
        QWidget* elsewhere = control == nameField() ? test::widgetNamed(page(1), "VFMobrRB1")
                                                    : static_cast<QWidget*>(nameField());
        EXPECT_GE(test::pixelsTheFocusChanges(control, elsewhere), 40);
        EXPECT_TRUE(control->hasFocus());
    }
}

// The keyboard works the same on either store: the folder's is enough.
URNA_ON_THE_FOLDER(BallotKeys);

}  // namespace
}  // namespace urna
