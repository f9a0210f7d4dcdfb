#include "ui/look.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace urna {
namespace {

// The faces the kiosk draws with: Liberation Sans for "MS Sans Serif", DejaVu Sans for the
// platform's own texts (message boxes) and for characters Liberation Sans lacks.
constexpr const char* kFaceFiles[] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

// How the system's stock configuration renders these faces (antialiased, slight hinting, the
// default LCD filter) and which face stands for a generic sans-serif; the user's and the machine's
// own settings still apply on top.
constexpr char kKioskFontConfiguration[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern"><edit name="antialias" mode="append"><bool>true</bool></edit></match>
  <match target="pattern"><edit name="hinting" mode="append"><bool>true</bool></edit></match>
  <match target="pattern"><edit name="hintstyle" mode="append"><const>hintslight</const></edit></match>
  <match target="pattern"><edit name="lcdfilter" mode="append"><const>lcddefault</const></edit></match>
  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <include ignore_missing="yes" prefix="xdg">fontconfig/fonts.conf</include>
  <include ignore_missing="yes">/etc/fonts/local.conf</include>
</fontconfig>
)";

// Gives fontconfig a configuration of the kiosk's few faces in place of the system's: reading the
// system's dozens of configuration files and matching among all installed fonts took about a
// fifth of the kiosk's start-up. Where a face is not installed, the system's configuration stays.
void useKioskFontConfiguration() {
    for (const char* file : kFaceFiles) {
        if (::access(file, R_OK) != 0)
            return;
    }
    FcConfig* config = FcConfigCreate();
    if (config == nullptr)
        return;
    bool ready =
        FcConfigParseAndLoadFromMemory(
            config, reinterpret_cast<const FcChar8*>(kKioskFontConfiguration), FcFalse) == FcTrue;
    for (const char* file : kFaceFiles) {
        ready = ready &&
                FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file)) == FcTrue;
    }
    if (ready)
        FcConfigSetCurrent(config);
    FcConfigDestroy(config);  // the current configuration keeps its own reference
}

}  // namespace

void registerFontSubstitutes() {
    static const bool configured = (useKioskFontConfiguration(), true);
    (void)configured;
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

// Two pixels wide, so that it reads at a glance on a pupil's screen.
void drawFocusFrame(QPainter& painter, const QRect& around) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath frame;
    frame.addRect(around);
    frame.addRect(around.adjusted(2, 2, -2, -2));
    painter.fillPath(frame, kLime);
    painter.restore();
}

}  // namespace urna
