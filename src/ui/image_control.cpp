#include "ui/image_control.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/handler_guard.h"

namespace urna {
namespace {

// The uppermost enabled image of parent under the point (parent's coordinates), if any. Later
// children lie above earlier ones.
ImageControl* imageAt(QWidget* parent, const QPoint& point) {
    const auto children = parent->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* image = qobject_cast<ImageControl*>(*it);
        if (image && image->isEnabled() && !image->isHidden() && image->geometry().contains(point))
            return image;
    }
    return nullptr;
}

// A click on a disabled image reaches its panel: the panel hands it to the image beneath.
class PanelClickRouter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        auto* panel = static_cast<QWidget*>(watched);
        if (ImageControl* image = imageAt(panel, mouse->position().toPoint())) {
            image->click();
            return true;
        }
        return false;
    }
};

void routeClicksOf(QWidget* panel) {
    if (panel->findChild<PanelClickRouter*>(QString(), Qt::FindDirectChildrenOnly)) return;
    panel->installEventFilter(new PanelClickRouter(panel));
}

}  // namespace

ImageControl::ImageControl(QWidget* parent, const QImage& picture)
    : QWidget(parent), m_picture(picture) {
    routeClicksOf(parent);
}

void ImageControl::click() {
    if (m_onClick) runGuarded(m_onClick);
}

void ImageControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.drawImage(QPoint(0, 0), m_picture);
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint inParent = mapToParent(event->position().toPoint());
    if (ImageControl* image = imageAt(parentWidget(), inParent)) image->click();
}

ImageControl* makeImage(Form& owner, QWidget* parent, const char* name, const QRect& rect,
                        const QImage& picture, const QString& hint) {
    auto* image = new ImageControl(parent, picture);
    image->setObjectName(name);
    image->setGeometry(rect);
    image->setToolTip(hint);
    owner.addComponent(image);
    return image;
}

}  // namespace urna
