// Painting a window before it is first shown, where nobody sees it.
#pragma once

class QWidget;

namespace urna {

// Paints widget, hidden or not, into a picture that is thrown away, so that its first showing
// finds the fonts' glyphs drawn, the style's pictures made and the controls polished and laid
// out. Nothing of the widget changes that a user or a test could see.
void paintAhead(QWidget& widget);

}  // namespace urna
