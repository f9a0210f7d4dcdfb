#include "xwd_picture.h"

#include <QByteArray>
#include <QProcess>
#include <QtEndian>
#include <array>
#include <bit>

namespace urna::test {
namespace {

// The fields of an XWD file's header, in their order; each a big-endian 32-bit number. The
// header is followed by the window's name (header_size ends it), the colours and the pixels.
enum HeaderField {
    kHeaderSize,
    kFileVersion,
    kPixmapFormat,
    kPixmapDepth,
    kPixmapWidth,
    kPixmapHeight,
    kXOffset,
    kByteOrder,
    kBitmapUnit,
    kBitmapBitOrder,
    kBitmapPad,
    kBitsPerPixel,
    kBytesPerLine,
    kVisualClass,
    kRedMask,
    kGreenMask,
    kBlueMask,
    kBitsPerRgb,
    kColormapEntries,
    kColourCount,
    kHeaderFields = 25
};

constexpr quint32 kVersion = 7;
constexpr quint32 kZPixmap = 2;
constexpr quint32 kMsbFirst = 1;
constexpr quint32 kTrueColor = 4;
constexpr quint32 kDirectColor = 5;
// A colour of the table: its pixel and its red, green and blue (16 bits each), flags and a pad.
constexpr qsizetype kColourSize = 12;

// Where an 8-bit channel lies in a pixel; -1 unless mask is eight bits in a row.
int channelShift(quint32 mask) {
    const int shift = std::countr_zero(mask);
    return shift < 32 && (mask >> shift) == 0xffu ? shift : -1;
}

// One channel of a pixel: where it lies, and what each of its values shows.
struct Channel {
    int shift = -1;
    std::array<uchar, 256> shown{};
};

// The picture in an XWD file (TrueColor or DirectColor, 24 or 32 bits a pixel: xwd writes the
// second kind when it reads the screen colormap by colormap); empty if the file is not one such
// picture.
QImage fromXwd(const QByteArray& file) {
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    if (file.size() < kHeaderFields * 4)
        return {};
    const auto field = [bytes](int index) { return qFromBigEndian<quint32>(bytes + index * 4); };
    const qsizetype width = field(kPixmapWidth);
    const qsizetype height = field(kPixmapHeight);
    const qsizetype stride = field(kBytesPerLine);
    const qsizetype pixelSize = field(kBitsPerPixel) / 8;
    const qsizetype colours = field(kColourCount);
    const qsizetype table = field(kHeaderSize);
    const qsizetype start = table + colours * kColourSize;
    const quint32 visualClass = field(kVisualClass);
    std::array<Channel, 3> channels;
    for (int c = 0; c < 3; ++c) {
        channels[c].shift = channelShift(field(kRedMask + c));
        for (int value = 0; value < 256; ++value)
            channels[c].shown[value] = uchar(value);
    }
    if (field(kFileVersion) != kVersion || field(kPixmapFormat) != kZPixmap ||
        (pixelSize != 3 && pixelSize != 4) ||
        (visualClass != kTrueColor && visualClass != kDirectColor) || width <= 0 || height <= 0 ||
        stride < width * pixelSize || channels[0].shift < 0 || channels[1].shift < 0 ||
        channels[2].shift < 0 || table < kHeaderFields * 4 || file.size() - start < stride * height)
        return {};
    // A DirectColor pixel's channels are indices into the colour table.
    if (visualClass == kDirectColor) {
        for (qsizetype i = 0; i < colours; ++i) {
            const uchar* colour = bytes + table + i * kColourSize;
            const quint32 pixel = qFromBigEndian<quint32>(colour);
            for (int c = 0; c < 3; ++c) {
                channels[c].shown[(pixel >> channels[c].shift) & 0xff] =
                    uchar(qFromBigEndian<quint16>(colour + 4 + c * 2) >> 8);
            }
        }
    }
    const bool msbFirst = field(kByteOrder) == kMsbFirst;
    QImage picture(int(width), int(height), QImage::Format_RGB32);
    for (qsizetype y = 0; y < height; ++y) {
        const uchar* line = bytes + start + y * stride;
        for (qsizetype x = 0; x < width; ++x) {
            const uchar* at = line + x * pixelSize;
            quint32 pixel = 0;
            for (qsizetype b = 0; b < pixelSize; ++b)
                pixel |= quint32(at[msbFirst ? pixelSize - 1 - b : b]) << (8 * b);
            const auto shown = [&](const Channel& channel) {
                return channel.shown[(pixel >> channel.shift) & 0xff];
            };
            picture.setPixel(int(x), int(y),
                             qRgb(shown(channels[0]), shown(channels[1]), shown(channels[2])));
        }
    }
    return picture;
}

}  // namespace

QImage xwdOfTheRoot() {
    QProcess xwd;
    xwd.start("xwd", {"-root", "-silent"});
    if (!xwd.waitForFinished(10000) || xwd.exitStatus() != QProcess::NormalExit ||
        xwd.exitCode() != 0)
        return {};
    return fromXwd(xwd.readAllStandardOutput());
}

}  // namespace urna::test
