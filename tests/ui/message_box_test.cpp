// The real message boxes, as a voter sees them: caption, icon, one OK button, and the text shown
// literally, markup included.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "support/ui_driver.h"
#include "ui/message_boxes.h"

namespace urna {
namespace {

// What was read from a box, copied while it was still up, because the box may be gone once the
// call that showed it returns. If no box was read, the defaults stay, and a button count of 0
// fails the tests' checks.
struct SeenBox {
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QString okText;
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    int height = 0;
};

// Runs show, which brings up a real modal box; the box is read and answered with OK, as a user
// would press it.
SeenBox answerRealBox(const std::function<void()>& show) {
    SeenBox seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box is not up yet; the next tick, 10 ms later, looks again.
        if (box == nullptr)
            return;
        seen.caption = box->windowTitle();
        seen.icon = box->icon();
        seen.buttons = static_cast<int>(box->buttons().size());
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            seen.okText = ok->text();
        seen.format = box->textFormat();
        seen.text = box->text();
        seen.height = box->sizeHint().height();
        box->button(QMessageBox::Ok)->click();
    });
    // Has to start before show(), which does not return until the box is answered from inside its
    // own event loop.
    answer.start(10);
    show();
    return seen;
}

// Read as markup, this would show a picture 3000 pixels high and only "Вася" as the name. That is
// why the test below checks the height of the box as well as its text.
const QString kMarkupName = "<img width=20 height=3000 src=x>Вася";

TEST(RealMessageBox, ARefusedMarkupNameIsShownAsText) {
    test::KioskSession session;
    setApplicationTitle("urna");
    test::click(test::widgetNamed(session.window("Index"), "InZorviPic"));
    QWidget* page = session.window("VoteForm1");
    auto* field = test::named<QLineEdit>(page, "VFActivEdit");
    // The first pass checks the markup name in and the second checks in somebody else, so the same
    // name entered a third time belongs to a person who has already voted.
    for (const QString& name : {kMarkupName, QString("Другой")}) {
        test::typeInto(field, name);
        test::click(test::widgetNamed(page, "VFActivEditBtn"));
    }
    test::typeInto(field, kMarkupName);

    const SeenBox seen =
        answerRealBox([&] { test::click(test::widgetNamed(page, "VFActivEditBtn")); });
    EXPECT_EQ(seen.caption, "urna");
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.text, "Уважаемый " + kMarkupName + ", вы уже проголосовали!");
    EXPECT_LT(seen.height, 400) << "the box fits the screen, its button on it";
    // The page is hidden by code that runs after the box returns, so this shows that the handler
    // carried on to its end.
    EXPECT_FALSE(page->isVisible()) << "the refusal went on after OK";
}

TEST(RealMessageBox, TheErrorBoxShowsAPathLiterally) {
    setApplicationTitle("urna");
    // Holds a tag and quotation marks, and ends in a letter, so the box must show all of it
    // unchanged plus one full stop.
    const QString message =
        "Cannot create file \"/k/voters/<img src=/etc/passwd>.txt\". No such file";
    const SeenBox seen = answerRealBox([&] { showErrorBox(message); });
    EXPECT_EQ(seen.caption, "urna");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.text, message + ".");
}

}  // namespace
}  // namespace urna
