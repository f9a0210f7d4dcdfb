// Start-up: the ten windows in their order, only the main window shown, and the main window's
// controls where they belong.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "base/codec.h"
#include "folder_store/folder_election.h"
#include "support/ui_driver.h"
#include "ui/form.h"
#include "ui/image_control.h"

namespace urna {
namespace {

using test::BoxRecorder;
using test::KioskSession;

// The main window is expected at index 0, which is why visibility is compared with `i == 0`; the
// streamed name tells which window failed.
TEST(StartUp, CreatesTheTenWindowsInOrderAndShowsOnlyTheMainWindow) {
    KioskSession session;
    // Counting from one, the ballot pages VoteForm1, VoteForm2 and VoteForm3 stand third, seventh
    // and eighth here, the places the next test's title refers to.
    const char* const order[] = {"Index",        "OptionsForm1", "VoteForm1", "ResultForm1",
                                 "OptionsForm2", "OptionsForm3", "VoteForm2", "VoteForm3",
                                 "ResultForm2",  "ResultForm3"};
    const auto& windows = session.kiosk().windows();
    for (size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(windows[i]->objectName(), order[i]);
        EXPECT_EQ(windows[i]->isVisible(), i == 0) << order[i];
    }
    EXPECT_EQ(windows[0]->windowTitle(), "Голосование");
    EXPECT_EQ(windows[0]->pos(), QPoint(187, 113));
}

TEST(StartUp, BallotPagesLoadThirdSeventhAndEighthBeforeTheMainWindowShows) {
    // A stored tally that is no number is reported by the page that loads it: the boxes tell the
    // order in which the creation handlers ran.
    test::KioskDir dir;
    // Each page gets its own file, section and bad value, so a box can be traced to its page: page
    // 2 reads urnacount2.ini, holding [MinCulture] and Ident0=bad2.
    for (int page = 1; page <= 3; ++page) {
        const char* section[] = {"Prezident", "MinCulture", "Obp"};
        test::writeFileBytes(dir.path("urnacount" + std::to_string(page) + ".ini"),
                             "[" + std::string(section[page - 1]) + "]\r\nIdent0=bad" +
                                 std::to_string(page) + "\r\n");
    }
    // The recorder has to exist before the kiosk, because the boxes come up while the kiosk is
    // being constructed. The kiosk is built directly on the prepared folder, after the tallies are
    // written, so that its pages find them when they load.
    BoxRecorder boxes;
    Kiosk kiosk(std::make_unique<FolderElection>(dir.exePath()));
    // Three boxes also show that a bad tally on one page does not keep the later pages from being
    // created.
    EXPECT_EQ(boxes.take(), (std::vector<QString>{"'bad1' is not a valid integer value.",
                                                  "'bad2' is not a valid integer value.",
                                                  "'bad3' is not a valid integer value."}));
}

TEST(StartUp, AFreshKioskShowsNoBox) {
    // Declared ahead of the session so that a box raised during its construction is caught too.
    BoxRecorder boxes;
    KioskSession session;
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(MainWindow, HasItsControlsAtTheirPlaces) {
    KioskSession session;
    QWidget* index = session.window("Index");
    // Each rectangle is x, y, width and height within the parent widget. The menu images overlap
    // on purpose: InZorviPic covers rows 64 to 93 and InOptionsPic starts at 88, so they share 6
    // rows, as do InOptionsPic and InResultPic from row 112.
    const std::pair<const char*, QRect> places[] = {
        {"InBackPanel", {0, 0, 535, 348}},    {"InLogoPic", {72, 0, 400, 50}},
        {"InZorviPic", {200, 64, 150, 30}},   {"InOptionsPic", {200, 88, 150, 30}},
        {"InResultPic", {200, 112, 150, 30}}, {"InLogEdit", {8, 208, 137, 24}},
        {"InPassEdit", {8, 264, 137, 24}},    {"InEnterBtn", {56, 296, 75, 25}},
    };
    for (const auto& [name, place] : places)
        EXPECT_EQ(test::widgetNamed(index, name)->geometry(), place) << name;
    const std::pair<const char*, const char*> texts[] = {
        {"InLogEditLabel", "Логин:"}, {"InPassEditLabel", "Пароль:"}, {"mainversion", "v 2.4"}};
    for (const auto& [name, text] : texts)
        EXPECT_EQ(test::named<QLabel>(index, name)->text(), QString(text)) << name;
    EXPECT_EQ(test::named<QLineEdit>(index, "InPassEdit")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(test::widgetNamed(index, "InOptionsPic")->isEnabled());
    EXPECT_EQ(test::widgetNamed(index, "InZorviPic")->toolTip(), "Голосование");
    // Pending window events are handled first, since the focus widget is known only once the
    // window has been activated.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), test::widgetNamed(index, "InLogEdit"));
    // The picture is 70 rows high while its control shows 50, so its size is checked apart from
    // the control's geometry.
    const QImage logo = test::named<ImageControl>(index, "InLogoPic")->picture();
    EXPECT_EQ(logo.size(), QSize(400, 70));
}

}  // namespace
}  // namespace urna
