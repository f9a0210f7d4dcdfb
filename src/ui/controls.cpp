#include "ui/controls.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QHash>
#include <QKeySequence>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QValidator>
#include <algorithm>
#include <utility>

#include "ui/handler_guard.h"
#include "ui/look.h"
#include "ui/name_face.h"

namespace urna {
namespace {

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Keeps what is typed or pasted on one line: every line break (CR LF counts as one) becomes one
// blank, so that "Сергеев" and "Сергей" on two lines read "Сергеев Сергей"; a NUL goes.
class SingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        for (qsizetype i = input.size() - 1; i >= 0; --i) {
            const QChar c = input[i];
            if (c == QChar(0)) {
                input.remove(i, 1);
                if (pos > i)
                    --pos;
            } else if (isLineBreak(c)) {
                const bool crLf = c == u'\n' && i > 0 && input[i - 1] == u'\r';
                const qsizetype first = crLf ? i - 1 : i;
                input.replace(first, i - first + 1, u' ');
                if (pos > first)
                    pos -= i - first;
                i = first;
            }
        }
        return Acceptable;
    }
};

QIcon checkMarkGlyph(int marks) {
    QPixmap pixmap(marks == 1 ? 16 : 22, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int m = 0; m < marks; ++m) {
        const int dx = m * 6;
        painter.drawPolyline(
            QPolygonF({QPointF(2 + dx, 8), QPointF(6 + dx, 12), QPointF(14 + dx, 3)}));
    }
    return QIcon(pixmap);
}

template <class W>
W* adopt(Form& owner, W* widget, const QString& name, const QRect& rect) {
    widget->setObjectName(name);
    widget->setGeometry(rect);
    owner.addComponent(widget);
    return widget;
}

}  // namespace

QWidget* makePanel(Form& owner, QWidget* parent, const char* name, const QRect& rect, Bevel bevel) {
    auto* panel = adopt(owner, new QFrame(parent), name, rect);
    if (bevel == Bevel::Raised) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setLineWidth(1);
    }
    setColours(*panel, kBlack, kLime);
    return panel;
}

void Label::setCaption(const QString& caption) {
    setText(caption);
    // What adjustSize() would do, with the size measured once per font and caption: the labels
    // differ in nothing else, and the windows repeat their captions ("кандидат", "голосов") a
    // hundred times over, each a text layout that start-up would otherwise wait for.
    ensurePolished();
    static QHash<std::pair<QString, QString>, QSize> measured;
    const std::pair<QString, QString> key{font().key(), caption};
    auto it = measured.constFind(key);
    if (it == measured.constEnd()) {
        if (measured.size() >= 4096)
            measured.clear();  // results pages show ever new counts
        it = measured.insert(key, sizeHint());
    }
    if (it->isValid())
        resize(*it);
}

Label* makeLabel(Form& owner, QWidget* parent, const char* name, const QRect& designed,
                 const QString& caption, const QFont& font, const QColor& textColour) {
    auto* label = adopt(owner, new Label(parent), name, designed);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColour(*label, textColour);
    label->setCaption(caption);
    return label;
}

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new SingleLineValidator(this));
}

void LineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason)
        selectAll();
}

void LineEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        drawFocusFrame(painter, rect());
    }
}

LineEdit* makeEdit(Form& owner, QWidget* parent, const char* name, const QRect& rect,
                   const QString& text) {
    auto* edit = adopt(owner, new LineEdit(parent), name, rect);
    setFieldColours(*edit);
    edit->setText(text);
    edit->setCursorPosition(0);
    return edit;
}

void Button::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        drawFocusFrame(painter, rect());
    }
}

QPushButton* makeButton(Form& owner, QWidget* parent, const char* name, const QRect& rect,
                        const QString& caption, ButtonKind kind) {
    auto* button = adopt(owner, new Button(caption, parent), name, rect);
    button->setIcon(checkMarkGlyph(kind == ButtonKind::Ok ? 1 : 2));
    setButtonColours(*button);
    button->setAutoDefault(false);
    button->setDefault(kind == ButtonKind::Ok);
    return button;
}

void onClick(QAbstractButton& button, std::function<void()> handler) {
    QObject::connect(&button, &QAbstractButton::clicked, &button,
                     [handler = std::move(handler)] { runGuarded(handler); });
}

namespace {

// A choice whose caption is a candidate's name: every "&" in it is a letter, where a button would
// take it for the mark of a shortcut letter and draw it as an underline under the next one.
class NameChoice : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.replace(u'&', QStringLiteral("&&"));
        painter.drawControl(QStyle::CE_RadioButton, option);
        if (hasFocus()) {
            const QRect caption =
                style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
            drawFocusFrame(painter, caption.adjusted(-2, 0, 0, 0));
        }
    }
};

}  // namespace

QRadioButton* makeRadio(Form& owner, QWidget* parent, const QString& name, const QRect& rect) {
    auto* radio = adopt(owner, new NameChoice(parent), name, rect);
    setChoiceColours(*radio);
    return radio;
}

int choiceCaptionWidth(const QRadioButton& choice) {
    QStyleOptionButton option;
    option.initFrom(&choice);
    return choice.style()->subElementRect(QStyle::SE_RadioButtonContents, &option, &choice).width();
}

void setNameCaption(QLabel& label, const QString& name) {
    const NameFace face = nameFace(name, label.width());
    // A smaller face stands on the window font's line, with the row's other texts.
    const qreal drop = QFontMetricsF(windowFont()).ascent() - QFontMetricsF(face.font).ascent();
    label.setContentsMargins(0, std::max(0, qRound(drop)), 0, 0);
    if (label.font() != face.font)
        label.setFont(face.font);
    label.setText(name);
}

void setNameCaption(QRadioButton& choice, const QString& name) {
    const QFont font = nameFace(name, choiceCaptionWidth(choice)).font;
    if (choice.font() != font)
        choice.setFont(font);
    choice.setText(name);
    // The button takes the letter after an "&" for its shortcut and drops the "&" from the name
    // it gives assistive technology; a name has neither.
    choice.setShortcut(QKeySequence());
    choice.setAccessibleName(name);
}

void clearSelection(QRadioButton& button) {
    if (!button.isChecked())
        return;
    const bool exclusive = button.autoExclusive();
    button.setAutoExclusive(false);
    button.setChecked(false);
    button.setAutoExclusive(exclusive);
}

void describeControl(QWidget& control, const QString& name, const QString& description) {
    control.setAccessibleName(name);
    control.setAccessibleDescription(description);
}

QPlainTextEdit* makeTextHolder(Form& owner, QWidget* parent, const char* name, const QRect& rect) {
    auto* holder = adopt(owner, new QPlainTextEdit(parent), name, rect);
    holder->hide();
    return holder;
}

}  // namespace urna
