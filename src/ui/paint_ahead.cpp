/*
 * Renders the widget at its current size into a local image.
 */
#include "ui/paint_ahead.h"

#include <QImage>
#include <QWidget>

namespace urna {

void paintAhead(QWidget& widget) {
    QImage scratch(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&scratch);
}

}  // namespace urna
