// The kiosk's look: black panels, lime text, and "MS Sans Serif" at the designed pixel heights
// (an installed sans-serif font stands in for it).
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QPainter;

namespace urna {

inline const QColor kLime{0, 255, 0};
inline const QColor kBlack{0, 0, 0};
// The face of buttons, as on a classic desktop.
inline const QColor kButtonFace{212, 208, 200};

// Registers the stand-in font for "MS Sans Serif" and the kiosk's own font configuration; start-up
// calls it once, before any text is measured or drawn.
void registerFontSubstitutes();

QFont sansSerif(int pixelHeight, bool bold = false);
// The window font: 8 points, 11 pixels high.
inline QFont windowFont() {
    return sansSerif(11);
}

void setColours(QWidget& widget, const QColor& background, const QColor& text);
void setTextColour(QWidget& widget, const QColor& text);
// A text field: black with lime text inside a frame that stays visible on black panels.
void setFieldColours(QWidget& field);
// A radio button: a white indicator in a grey ring, lime caption, on the panel's black.
void setChoiceColours(QWidget& choice);
// A button: the classic button face with black text.
void setButtonColours(QWidget& button);

// The mark of the control that has the keyboard focus, the same on every kind of control: a lime
// frame along the edge of around (the control's own rectangle, or a part of it).
void drawFocusFrame(QPainter& painter, const QRect& around);

}  // namespace urna
