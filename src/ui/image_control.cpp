#include "ui/image_control.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "ui/handler_guard.h"
#include "ui/look.h"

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

// Watches the panel and its images: a click anywhere on them goes to the uppermost enabled image
// under the pointer, also when the image that was hit is disabled. A click is a press and a
// release on the same image: a press dragged off onto another image clicks neither.
class PanelClickRouter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool press = event->type() == QEvent::MouseButtonPress;
        if (!press && event->type() != QEvent::MouseButtonRelease)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* hit = static_cast<QWidget*>(watched);
        auto* panel = static_cast<QWidget*>(parent());
        const QPoint point = hit == panel ? mouse->position().toPoint()
                                          : hit->mapToParent(mouse->position().toPoint());
        ImageControl* image = mouse->button() == Qt::LeftButton ? imageAt(panel, point) : nullptr;
        if (press) {
            m_pressed = image;
        } else {
            const bool clicked = image != nullptr && image == m_pressed;
            m_pressed = nullptr;
            if (clicked)
                image->click();
        }
        return hit != panel || image != nullptr;
    }

private:
    QPointer<ImageControl> m_pressed;
};

constexpr const char* kRouterName = "ImageClickRouter";

void routeClicksOf(QWidget* panel, ImageControl* image) {
    QObject* router = panel->findChild<QObject*>(kRouterName, Qt::FindDirectChildrenOnly);
    if (router == nullptr) {
        router = new PanelClickRouter(panel);
        router->setObjectName(kRouterName);
        panel->installEventFilter(router);
    }
    image->installEventFilter(router);
}

// An image that takes clicks is a button to assistive technology, and its press clicks it; one
// that does not is a picture.
class AccessibleImage : public QAccessibleWidget {
public:
    explicit AccessibleImage(ImageControl* image)
        : QAccessibleWidget(image,
                            image->clickable() ? QAccessible::Button : QAccessible::Graphic) {}

    QStringList actionNames() const override {
        if (!image()->clickable())
            return QAccessibleWidget::actionNames();
        return {pressAction()};
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && image()->clickable() && image()->isEnabled())
            image()->click();
    }

private:
    ImageControl* image() const { return static_cast<ImageControl*>(widget()); }
};

QAccessibleInterface* accessibleImage(const QString& className, QObject* object) {
    if (className == QLatin1String("urna::ImageControl") && object->isWidgetType())
        return new AccessibleImage(static_cast<ImageControl*>(object));
    return nullptr;
}

}  // namespace

ImageControl::ImageControl(QWidget* parent, const QImage& picture)
    : QWidget(parent), m_picture(picture) {
    static const bool factoryInstalled = (QAccessible::installFactory(accessibleImage), true);
    (void)factoryInstalled;
    routeClicksOf(parent, this);
}

void ImageControl::setClickHandler(std::function<void()> handler) {
    m_onClick = std::move(handler);
    // Tab only: a click on an image opens its window and leaves the focus where it was.
    setFocusPolicy(m_onClick ? Qt::TabFocus : Qt::NoFocus);
}

void ImageControl::click() {
    if (m_onClick)
        runGuarded(m_onClick);
}

void ImageControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.drawImage(QPoint(0, 0), m_picture);
    if (hasFocus())
        drawFocusFrame(painter, uncovered());
}

// The menu images overlap: the frame goes round the strip of this one that is seen.
QRect ImageControl::uncovered() const {
    QRect seen = geometry();
    const auto siblings = parentWidget()->children();
    for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
        auto* above = qobject_cast<ImageControl*>(siblings[i]);
        if (above == nullptr || above->isHidden() || !above->geometry().intersects(seen))
            continue;
        const QRect cover = above->geometry();
        if (cover.top() <= seen.top() && cover.bottom() < seen.bottom())
            seen.setTop(cover.bottom() + 1);
        else if (cover.bottom() >= seen.bottom() && cover.top() > seen.top())
            seen.setBottom(cover.top() - 1);
    }
    return seen.translated(-pos());
}

void ImageControl::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_onClick && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        if (!event->isAutoRepeat())
            click();
        return;
    }
    QWidget::keyPressEvent(event);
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
