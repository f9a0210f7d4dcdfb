// A top-level window of the program. It lives from start-up to the end, is created hidden, and
// answers three events: creation, activation and close, each run inside the handler guard.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

namespace urna {

struct FormDesign {
    const char* name;     // the instance name, also the window's objectName
    const char* caption;  // UTF-8
    QPoint position;      // designed top-left of the frame on the screen
    QSize outerSize;      // frame included
    QSize clientSize;
};

class Form : public QWidget {
    Q_OBJECT

public:
    explicit Form(const FormDesign& design);
    ~Form() override;

    // Runs the creation handler; start-up calls it once, right after the window is built.
    void create();
    // Makes the window visible, brings it to the front and activates it. Activation runs the
    // activation handler unless the window already was the program's active window. The first
    // show puts the window at its designed place, moved into the screen's available area when
    // it would not fit there.
    void Show();
    // Runs the close handler, then hides the window; also for a window that is already hidden.
    // An error in the handler leaves the window as it was and returns false.
    bool Close();
    void Hide();
    // Move the frame's left (top) edge there and keep its top (left), as far as the window stays
    // on the screen.
    void setLeft(int left);
    void setTop(int top);
    // Moves the frame's top-left there, as far as the window stays on the screen.
    void moveOnScreen(const QPoint& topLeft);

    // The component of that name among the window's components, letter case ignored.
    QWidget* findComponent(const QString& name) const;
    // Makes widget one of the window's components; the order of calls is the creation order.
    void addComponent(QWidget* widget);
    const std::vector<QWidget*>& components() const { return m_components; }

    // The window the user works in now, among the program's windows (message boxes aside).
    static Form* activeForm();

    // The window's black background panel, which fills its client area at every size.
    void setBackgroundPanel(QWidget* panel);

protected:
    virtual void FormCreate() {}
    virtual void FormActivate() {}
    virtual void FormClose() {}
    // The title-bar close box, the system menu's close and Alt+F4 all end here.
    virtual void closeRequested() { Close(); }

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void becameActive();
    void pressEnter();
    // The frame's size: the window manager's once it has framed the window, the designed before.
    QSize outerSize() const;

    std::vector<QWidget*> m_components;
    QSize m_designedOuterSize;
    bool m_shownOnce = false;
    QWidget* m_backgroundPanel = nullptr;
};

}  // namespace urna
