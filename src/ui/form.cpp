#include "ui/form.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "ui/handler_guard.h"
#include "ui/look.h"
#include "ui/screen_place.h"
#include "ui/text.h"

namespace urna {
namespace {

Form* g_activeForm = nullptr;

// A window of the program is a window to assistive technology, named by its caption; a plain
// widget would be an unnamed filler.
QAccessibleInterface* accessibleForm(const QString& className, QObject* object) {
    if (className == QLatin1String("urna::Form") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

}  // namespace

Form::Form(const FormDesign& design) : QWidget(nullptr), m_designedOuterSize(design.outerSize) {
    static const bool factoryInstalled = (QAccessible::installFactory(accessibleForm), true);
    (void)factoryInstalled;
    setObjectName(design.name);
    setWindowTitle(utf8(design.caption));
    setFont(windowFont());
    resize(design.clientSize);
    move(design.position);
}

Form::~Form() {
    if (g_activeForm == this)
        g_activeForm = nullptr;
}

void Form::create() {
    runGuarded([this] { FormCreate(); });
}

void Form::Show() {
    if (!m_shownOnce) {
        m_shownOnce = true;
        moveOnScreen(pos());
    }
    show();
    raise();
    activateWindow();
    // Some platforms activate later or not at all (offscreen); the activation is ours to run.
    becameActive();
}

bool Form::Close() {
    if (!runGuarded([this] { FormClose(); }))
        return false;
    Hide();
    return true;
}

void Form::Hide() {
    hide();
    if (g_activeForm == this)
        g_activeForm = nullptr;
}

void Form::setLeft(int left) {
    moveOnScreen({left, pos().y()});
}

void Form::setTop(int top) {
    moveOnScreen({pos().x(), top});
}

// The screen is the one that holds the place, or the main screen when none does. On a small
// screen, or one whose text is scaled up, the designed places run off its edge. The offscreen
// platform's screen is a fixed 800 x 600 that nobody looks at: there the designed places stand.
void Form::moveOnScreen(const QPoint& topLeft) {
    const QSize outer = outerSize();
    QScreen* screen =
        QGuiApplication::screenAt(topLeft + QPoint(outer.width(), outer.height()) / 2);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        move(topLeft);
        return;
    }
    move(placeInside(QRect(topLeft, outer), screen->availableGeometry()));
}

QSize Form::outerSize() const {
    const QRect frame = frameGeometry();
    if (isVisible() && frame != geometry())
        return frame.size();
    return m_designedOuterSize.expandedTo(size());
}

QWidget* Form::findComponent(const QString& name) const {
    for (QWidget* widget : m_components) {
        if (widget->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return widget;
    }
    return nullptr;
}

void Form::addComponent(QWidget* widget) {
    m_components.push_back(widget);
}

Form* Form::activeForm() {
    return g_activeForm;
}

void Form::setBackgroundPanel(QWidget* panel) {
    m_backgroundPanel = panel;
    panel->setGeometry(rect());
}

void Form::resizeEvent(QResizeEvent* event) {
    if (m_backgroundPanel != nullptr)
        m_backgroundPanel->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void Form::closeEvent(QCloseEvent* event) {
    // The window is never destroyed and hides only through Close().
    event->ignore();
    closeRequested();
}

void Form::changeEvent(QEvent* event) {
    // Coming back from a message box of the program's own is no new activation: the active form
    // stays what it was while a box is up.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        becameActive();
    QWidget::changeEvent(event);
}

void Form::becameActive() {
    if (g_activeForm == this || !isVisible())
        return;
    g_activeForm = this;
    runGuarded([this] { FormActivate(); });
}

void Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        pressEnter();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Enter in a text field clicks the window's first visible and enabled default button; on a
// focused button it clicks that button.
void Form::pressEnter() {
    QWidget* focus = focusWidget();
    if (auto* button = qobject_cast<QPushButton*>(focus)) {
        button->click();
        return;
    }
    if (!qobject_cast<QLineEdit*>(focus))
        return;
    for (QWidget* widget : m_components) {
        auto* button = qobject_cast<QPushButton*>(widget);
        if (button && button->isDefault() && button->isVisibleTo(this) && button->isEnabled()) {
            button->click();
            return;
        }
    }
}

}  // namespace urna
