// The face a name is shown in: the window font while the name fits, then narrower and smaller
// faces as it grows, and always within its width, up to the longest name a list can hold.
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "ui/look.h"
#include "ui/name_face.h"

namespace urna {
namespace {

qreal advance(const NameFace& face, const QString& name) {
    return QFontMetricsF(face.font).horizontalAdvance(name);
}

TEST(NameFace, GrowingNamesShrinkTheirFaceButAlwaysFit) {
    registerFontSubstitutes();
    const QString words =
        "Мухаметзянова-Константинопольская Гульнара Ринатовна Ивановна Шлиссельбург";
    for (const int width : {157, 160}) {
        NameFit previous = NameFit::Normal;
        int previousPixels = 11;
        for (qsizetype length = 1; length <= words.size(); ++length) {
            const QString name = words.left(length);
            SCOPED_TRACE(name.toStdString() + " in " + std::to_string(width));
            const NameFace face = nameFace(name, width);
            EXPECT_LE(advance(face, name), width);
            EXPECT_GE(face.fit, previous);
            EXPECT_LE(face.font.pixelSize(), previousPixels);
            if (face.fit != NameFit::Unreadable) {
                EXPECT_GE(face.font.pixelSize(), 9);
            }
            if (face.fit == NameFit::Normal) {
                EXPECT_EQ(face.font, windowFont());
            }
            previous = face.fit;
            previousPixels = face.font.pixelSize();
        }
        EXPECT_EQ(previous, NameFit::Unreadable);
    }
}

TEST(NameFace, AHundredAndFiftyLettersStillFitAndTheLongestNameComesBackSqueezed) {
    registerFontSubstitutes();
    const QString many(150, QChar(u'Ш'));
    EXPECT_LE(advance(nameFace(many, 160), many), 160);
    const NameFace longest = nameFace(QString(2047, QChar(u'Ш')), 160);
    EXPECT_EQ(longest.fit, NameFit::Unreadable);
    EXPECT_EQ(longest.font.pixelSize(), 1);
    EXPECT_EQ(nameFace(QString(), 160).fit, NameFit::Normal);
}

}  // namespace
}  // namespace urna
