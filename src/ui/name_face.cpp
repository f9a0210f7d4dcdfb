#include "ui/name_face.h"

#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <optional>
#include <utility>

#include "ui/look.h"

namespace urna {
namespace {

constexpr int kNormalPixels = 11;
// The smallest face that still reads well: 9 pixels, its letters four fifths of their width.
constexpr int kSmallestPixels = 9;
constexpr int kNarrowestStretch = 80;

struct Face {
    int pixels = kNormalPixels;
    int stretch = 100;
    NameFit fit = NameFit::Normal;
};

QFont fontOf(int pixels, int stretch) {
    QFont font = sansSerif(pixels);
    if (stretch != 100)
        font.setStretch(stretch);
    return font;
}

qreal advance(const QFont& font, const QString& name) {
    return QFontMetricsF(font).horizontalAdvance(name);
}

// The widest stretch, from 100 % down to narrowest, at which name fits in width at that height.
std::optional<int> widestStretch(int pixels, const QString& name, int width, int narrowest) {
    const qreal full = std::max<qreal>(advance(fontOf(pixels, 100), name), 1);
    // The stretch scales the advances; the guess is checked, as rounding may leave it a step wide.
    const int guess = static_cast<int>(std::clamp<qreal>(100 * width / full, 0, 100));
    for (int stretch = guess; stretch >= narrowest; --stretch) {
        if (advance(fontOf(pixels, stretch), name) <= width)
            return stretch;
    }
    return std::nullopt;
}

Face measuredFace(const QString& name, int width) {
    if (name.isEmpty() || advance(fontOf(kNormalPixels, 100), name) <= width)
        return {};
    for (int pixels = kNormalPixels; pixels >= kSmallestPixels; --pixels) {
        if (const auto stretch = widestStretch(pixels, name, width, kNarrowestStretch))
            return {pixels, *stretch, NameFit::Smaller};
    }
    for (int pixels = kSmallestPixels; pixels > 1; --pixels) {
        if (const auto stretch = widestStretch(pixels, name, width, 1))
            return {pixels, *stretch, NameFit::Unreadable};
    }
    return {1, 1, NameFit::Unreadable};
}

}  // namespace

NameFace nameFace(const QString& name, int width) {
    // A ballot labels sixty captions at start-up and at every new list; the names rarely change.
    static QHash<std::pair<int, QString>, Face> faces;
    const std::pair<int, QString> key{width, name};
    auto it = faces.constFind(key);
    if (it == faces.constEnd()) {
        if (faces.size() >= 1024)
            faces.clear();
        it = faces.insert(key, measuredFace(name, width));
    }
    return {fontOf(it->pixels, it->stretch), it->fit};
}

}  // namespace urna
