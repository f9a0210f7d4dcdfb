// The controls the pages are built of. Each is made with its name, parent, place and look, and
// becomes a component of its window in the order it is made.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QString>
#include <functional>

#include "ui/form.h"

namespace urna {

enum class Bevel { None, Raised };
// An OK button has a check-mark glyph and is a default button of its window; an All button has a
// double check-mark and is not.
enum class ButtonKind { Ok, All };

// A black panel.
QWidget* makePanel(Form& owner, QWidget* parent, const char* name, const QRect& rect,
                   Bevel bevel = Bevel::None);

// A label that sizes itself to its text from its top-left corner.
class Label : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setCaption(const QString& caption);
};
Label* makeLabel(Form& owner, QWidget* parent, const char* name, const QRect& designed,
                 const QString& caption, const QFont& font, const QColor& textColour);

// A single-line text field that never holds a line break: a pasted one becomes a blank. Its text
// is selected whenever it takes the focus other than by a click, so that typing replaces a prompt.
class LineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LineEdit(QWidget* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
LineEdit* makeEdit(Form& owner, QWidget* parent, const char* name, const QRect& rect,
                   const QString& text);

// A button whose keyboard focus shows in the kiosk's look (ui/look.h).
class Button : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
QPushButton* makeButton(Form& owner, QWidget* parent, const char* name, const QRect& rect,
                        const QString& caption, ButtonKind kind);

// Runs handler inside the handler guard at every click of the button.
void onClick(QAbstractButton& button, std::function<void()> handler);

QRadioButton* makeRadio(Form& owner, QWidget* parent, const QString& name, const QRect& rect);
// What a radio button's indicator and the gap beside it take of its width in the kiosk's style.
inline constexpr int kChoiceIndicatorWidth = 20;
// The width a radio button's caption has beside its indicator.
int choiceCaptionWidth(const QRadioButton& choice);

// A candidate's name as the caption of a control of fixed width: whole, in the face that the name
// takes to fit (ui/name_face.h).
void setNameCaption(QLabel& label, const QString& name);
void setNameCaption(QRadioButton& choice, const QString& name);
// Clears the selection of a radio button even within its exclusive group.
void clearSelection(QRadioButton& button);

// What assistive technology tells of the control: its name and what it does, in Russian.
void describeControl(QWidget& control, const QString& name, const QString& description);

// An invisible multi-line text holder.
QPlainTextEdit* makeTextHolder(Form& owner, QWidget* parent, const char* name, const QRect& rect);

}  // namespace urna
