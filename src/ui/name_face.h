// The face a candidate's name is shown in, so that the whole name fits its caption. The ballot's
// and the results' rows are 16 pixels apart, too close for a second line of legible text, so a
// name too wide for the window font is drawn narrower, then smaller, down to the smallest face
// that still reads well; a name wider still is squeezed into its caption all the same, and the
// committee is told to shorten it. No name is ever cut.
#pragma once

#include <QFont>
#include <QString>

namespace urna {

enum class NameFit {
    Normal,      // the window font
    Smaller,     // a narrower or smaller face that still reads well
    Unreadable,  // squeezed below the smallest face that reads well
};

struct NameFace {
    QFont font;
    NameFit fit = NameFit::Normal;
};

// The largest face in which name, on one line, takes at most width pixels. A name longer than
// any face can hold (letters do not get narrower than about a pixel) gets the narrowest.
NameFace nameFace(const QString& name, int width);

}  // namespace urna
