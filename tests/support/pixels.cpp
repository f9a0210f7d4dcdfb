/*
 * Measures which columns lime text covers, both in a grab of a window and in a text drawn alone,
 * so that a test can compare the two spans. Both routes end in the same ink test and column scan,
 * which makes their edges comparable. The focus check uses the same window grab, once before and
 * once after the focus moves.
 */
#include "support/pixels.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>
#include <cmath>

#include "ui/look.h"

namespace urna::test {
namespace {

// Grey and white have nearly equal channels and fail the differences of 48; a half-blended lime
// edge such as (0, 128, 0) passes.
bool isInk(QRgb pixel) {
    const int red = qRed(pixel), green = qGreen(pixel), blue = qBlue(pixel);
    return green >= 64 && green - red >= 48 && green - blue >= 48;
}

}  // namespace

InkSpan inkColumns(const QImage& image, const QRect& area) {
    // Starts inverted: for columns 10 to 19 it is left 20, right 9, so the first ink sets both
    // ends and an area without ink stays none().
    InkSpan span{area.right() + 1, area.left() - 1};
    // Clipped because pixel() needs coordinates inside the image.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (isInk(image.pixel(x, y))) {
                span.left = std::min(span.left, x);
                span.right = std::max(span.right, x);
            }
        }
    }
    return span;
}

InkSpan inkOfText(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    // Room for glyphs that overhang their advance; it is subtracted again below, so left can be
    // negative.
    const int margin = 8;
    QImage image(static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 2 * margin,
                 static_cast<int>(std::ceil(metrics.height())) + 2 * margin, QImage::Format_RGB32);
    image.fill(kBlack);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(kLime);
    painter.drawText(QPointF(margin, margin + metrics.ascent()), text);
    painter.end();
    InkSpan span = inkColumns(image, image.rect());
    span.left -= margin;
    span.right -= margin;
    return span;
}

QImage windowPixels(QWidget* window) {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int pixelsTheFocusChanges(QWidget* control, QWidget* elsewhere) {
    QWidget* window = control->window();
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
    // Focus leaves the control first; had it started there, both grabs would show the same state.
    elsewhere->setFocus(Qt::TabFocusReason);
    const QImage before = windowPixels(window).copy(place);
    control->setFocus(Qt::TabFocusReason);
    const QImage after = windowPixels(window).copy(place);
    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    }
    return changed;
}

}  // namespace urna::test
