/*
 * Drives the kiosk's windows by sending mouse, key and close events straight to their widgets, so
 * the handlers have run by the time a helper returns. Controls are looked up by object name, and a
 * failed lookup is recorded as a test failure. The sign-in and list helpers are built from that
 * lookup plus typing and clicking. KioskSession keeps one folder for its whole life and builds a
 * kiosk on it at each start, so a restarted kiosk finds what the last one left there.
 */
#include "support/ui_driver.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTest>
#include <utility>

#include "folder_store/folder_election.h"
#include "setup/setup_page.h"
#include "shell/main.h"
#include "ui/form.h"
#include "ui/look.h"
#include "ui/text.h"

namespace urna::test {

BoxRecorder::BoxRecorder() {
    // The observer holds this recorder's address, so it has to be replaced before the recorder
    // dies.
    setBoxObserver([this](const BoxRecord& box) { m_boxes.push_back(box); });
}

BoxRecorder::~BoxRecorder() {
    setBoxObserver({});
}

std::vector<QString> BoxRecorder::take() {
    std::vector<QString> texts;
    for (const BoxRecord& box : m_boxes)
        texts.push_back(box.text);
    m_boxes.clear();
    return texts;
}

QWidget* widgetNamed(QWidget* root, const QString& name) {
    if (root->objectName() == name)
        return root;
    // findChild looks only below root, at any depth, which is why root's own name is compared
    // first.
    auto* widget = root->findChild<QWidget*>(name);
    EXPECT_NE(widget, nullptr) << "no widget named " << name.toStdString();
    return widget;
}

void click(QWidget* widget) {
    clickAt(widget, widget->rect().center());
}

void clickAt(QWidget* widget, const QPoint& pos) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
}

void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    // With the whole text selected, one Delete empties the field.
    QTest::keyClick(field, Qt::Key_Delete);
    for (const QChar c : text) {
        // The key code is 0 and the letter travels as the event's text, which is what a line edit
        // inserts, so letters without a key code of their own can be typed too.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
    }
}

void pressEnter(QWidget* widget) {
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Return);
}

QString pressKey(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    EXPECT_NE(focus, nullptr) << "no control has the keyboard focus";
    // EXPECT_NE records the failure but does not leave the function, so null must still be turned
    // away here.
    if (focus == nullptr)
        return {};
    QTest::keyClick(focus, key);
    // Asked again because the key itself, such as Tab, may have moved the focus.
    focus = QApplication::focusWidget();
    return focus != nullptr ? focus->objectName() : QString();
}

void closeBox(QWidget* window) {
    QCloseEvent event;
    QApplication::sendEvent(window, &event);
}

bool shown(QWidget* widget) {
    // Leaves out whether the window itself is shown: only the widget and its parents below the
    // window count.
    return widget->isVisibleTo(widget->window());
}

void signInOnMainWindow(Kiosk& kiosk, const QString& login, const QString& password) {
    typeInto(named<QLineEdit>(kiosk.Index, "InLogEdit"), login);
    typeInto(named<QLineEdit>(kiosk.Index, "InPassEdit"), password);
    click(widgetNamed(kiosk.Index, "InEnterBtn"));
}

void makeListOnSetupPage(Kiosk& kiosk, PostId post, const QStringList& names) {
    const PostInfo& info = postInfo(post);
    SetupPage& page = kiosk.setupPage(info.page);
    auto field = [&](int n) {
        return page.findChild<QLineEdit*>(utf8(slotName(info.setupFieldPrefix, n)));
    };
    if (field(1) == nullptr) {
        typeInto(named<QLineEdit>(&page, info.setupCountEdit), QString::number(names.size()));
        click(widgetNamed(&page, info.setupCountButton));
    }
    // Fields count from 1 and names from 0: two names in three fields put names[0] and names[1] in
    // fields 1 and 2 and empty field 3. The first number without a field ends the loop.
    for (int n = 1; field(n) != nullptr; ++n)
        typeInto(field(n), n <= names.size() ? names[n - 1] : QString());
    click(widgetNamed(&page, info.setupCreateButton));
}

KioskSession::KioskSession(bool withVotersFolder, StoreMaker makeStore)
    : m_dir(withVotersFolder), m_makeStore(std::move(makeStore)) {
    registerFontSubstitutes();
    start();
}

KioskSession::~KioskSession() {
    stop();
}

void KioskSession::start() {
    m_kiosk =
        std::make_unique<Kiosk>(m_makeStore ? m_makeStore(m_dir.exePath())
                                            : std::make_unique<FolderElection>(m_dir.exePath()));
    m_kiosk->run();
}

void KioskSession::stop() {
    m_kiosk.reset();
}

void KioskSession::restart() {
    // The old kiosk is destroyed first, so two never work on the same folder at once.
    stop();
    start();
}

QWidget* KioskSession::window(const char* name) {
    for (Form* form : m_kiosk->windows()) {
        if (form->objectName() == name)
            return form;
    }
    ADD_FAILURE() << "no window " << name;
    return nullptr;
}

}  // namespace urna::test
