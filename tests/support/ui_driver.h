// Driving the real windows the way a user does: click, type, Enter, the close box; and watching
// the message boxes the program shows.
#pragma once

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "election/catalogue.h"
#include "shell/kiosk.h"
#include "support/kiosk_dir.h"
#include "ui/message_boxes.h"

// Test failures print Qt strings as text (found by argument-dependent lookup, hence global).
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace urna::test {

// Records every box shown while it lives; each box counts as answered with OK.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    const std::vector<BoxRecord>& boxes() const { return m_boxes; }
    // The texts of the boxes so far, and forgets them.
    std::vector<QString> take();

private:
    std::vector<BoxRecord> m_boxes;
};

// The widget of that objectName below root; fails the test when there is none.
QWidget* widgetNamed(QWidget* root, const QString& name);
template <class T>
T* named(QWidget* root, const QString& name) {
    auto* widget = qobject_cast<T*>(widgetNamed(root, name));
    EXPECT_NE(widget, nullptr) << name.toStdString() << " has another type";
    return widget;
}

// A left click in the middle of the widget (or at pos).
void click(QWidget* widget);
void clickAt(QWidget* widget, const QPoint& pos);
// Replaces the field's text by typing it, one key event per character (Cyrillic included).
void typeInto(QLineEdit* field, const QString& text);
void pressEnter(QWidget* widget);
// A key pressed and released where the keyboard focus is, as a user presses it; returns the
// objectName of the control that has the focus after it.
QString pressKey(Qt::Key key);
// The title-bar close box of a window.
void closeBox(QWidget* window);
// Whether the widget would be seen when its window is shown.
bool shown(QWidget* widget);

// The operator's sign-in on the main window.
void signInOnMainWindow(Kiosk& kiosk, const QString& login, const QString& password);
// Types the post's list into the open setup page and presses "Создать": the count step first,
// unless an earlier one made the post's fields (a run makes them once); fields past the list are
// emptied.
void makeListOnSetupPage(Kiosk& kiosk, PostId post, const QStringList& names);

// The election store a kiosk in that folder starts on (none given: the folder's own).
using StoreMaker = std::function<std::unique_ptr<ElectionStore>(const std::string& exePath)>;

// A kiosk started in a temporary folder, as the program starts, and started again on demand; its
// election is kept in the folder, or in the store that makeStore gives at each start.
class KioskSession {
public:
    explicit KioskSession(bool withVotersFolder = true, StoreMaker makeStore = {});
    ~KioskSession();

    const KioskDir& dir() const { return m_dir; }
    Kiosk& kiosk() { return *m_kiosk; }
    // Ends the running kiosk without closing anything (as a crash would) and starts a new one.
    void restart();
    void stop();
    void start();

    QWidget* window(const char* name);

private:
    KioskDir m_dir;
    StoreMaker m_makeStore;
    std::unique_ptr<Kiosk> m_kiosk;
};

}  // namespace urna::test
