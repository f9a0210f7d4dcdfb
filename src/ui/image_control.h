// An image on a panel: shows its picture at the picture's own size from its top-left corner,
// clipped, never scaled; shows its hint on hover; takes clicks. A disabled image looks the same as
// an enabled one and only ignores clicks. Where images of one panel overlap, a click goes to the
// uppermost enabled image under the pointer. An image that takes clicks also takes the keyboard
// focus by Tab, shows it with the kiosk's focus frame, and Enter or Space clicks it; assistive
// technology sees it as a button that can be pressed.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "ui/form.h"

namespace urna {

class ImageControl : public QWidget {
    Q_OBJECT

public:
    ImageControl(QWidget* parent, const QImage& picture);
    void setClickHandler(std::function<void()> handler);
    bool clickable() const { return static_cast<bool>(m_onClick); }
    const QImage& picture() const { return m_picture; }
    // Runs the click handler inside the handler guard.
    void click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The part of the image that no image above it covers.
    QRect uncovered() const;

    QImage m_picture;
    std::function<void()> m_onClick;
};

ImageControl* makeImage(Form& owner, QWidget* parent, const char* name, const QRect& rect,
                        const QImage& picture, const QString& hint = {});

}  // namespace urna
