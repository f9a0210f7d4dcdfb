// What a page's pixels show of its texts: the columns that the lime text inks, read from a grab
// of the window, and the same of a text drawn alone, to compare the two.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

namespace urna::test {

// The first and last columns that hold ink; none when left > right.
struct InkSpan {
    int left = 0;
    int right = -1;
    bool none() const { return left > right; }
    int width() const { return right - left + 1; }
};

// The columns of area that hold lime text (the radio buttons' grey and white indicators are no
// ink). area is in the image's pixels.
InkSpan inkColumns(const QImage& image, const QRect& area);
// The ink of text drawn alone, in lime on black, in font.
InkSpan inkOfText(const QString& text, const QFont& font);
// The window's pixels as they are painted on the screen, at one pixel per pixel.
QImage windowPixels(QWidget* window);
// How many pixels of the control's place on its window change when the keyboard focus moves to
// it from elsewhere (another control of the same window).
int pixelsTheFocusChanges(QWidget* control, QWidget* elsewhere);

}  // namespace urna::test
