#include "ui/look.h"

#include <QPalette>

namespace urna {

void registerFontSubstitutes() {
    // Liberation Sans is the closest match in width at these sizes; DejaVu Sans runs wider.
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arial", "DejaVu Sans"});
}

QFont sansSerif(int pixelHeight, bool bold) {
    QFont font("MS Sans Serif");
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void setColours(QWidget& widget, const QColor& background, const QColor& text) {
    QPalette palette = widget.palette();
    for (const auto role : {QPalette::Window, QPalette::Base})
        palette.setColor(role, background);
    widget.setAutoFillBackground(true);
    widget.setPalette(palette);
    setTextColour(widget, text);
}

void setTextColour(QWidget& widget, const QColor& text) {
    QPalette palette = widget.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role, text);
    }
    widget.setPalette(palette);
}

void setFieldColours(QWidget& field) {
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, kBlack);
    palette.setColor(QPalette::Window, QColor(150, 150, 150));  // the frame is drawn from it
    field.setPalette(palette);
    setTextColour(field, kLime);
}

void setChoiceColours(QWidget& choice) {
    QPalette palette = choice.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Window, QColor(150, 150, 150));
    choice.setPalette(palette);
    setTextColour(choice, kLime);
}

void setButtonColours(QWidget& button) {
    QPalette palette = button.palette();
    palette.setColor(QPalette::Button, kButtonFace);
    palette.setColor(QPalette::Window, kButtonFace);
    button.setPalette(palette);
    setTextColour(button, kBlack);
}

}  // namespace urna
