/*
 * Checks the decoding of JPEG bytes into RGB888 images, both for the pictures built into the
 * program as Qt resources and for bytes made here. Good pictures are judged by size, format and a
 * few pixels, with some slack because JPEG is lossy. Bad input must raise an Error whose message
 * is compared word for word, and decoding must still work afterwards. The gray picture is encoded
 * in memory with libjpeg, so it needs no file.
 */
#include "ui/picture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "base/error.h"

namespace urna {
namespace {

// A missing resource gives an empty array, not an error, so a caller has to check for that before
// using the bytes.
QByteArray artworkBytes(const QString& name) {
    QFile file(":/artwork/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The message of the error that decoding raises, or "" when it raises none.
std::string decodeFailure(const QByteArray& bytes) {
    try {
        decodeJfif(bytes);
    } catch (const Error& error) {
        return error.message();
    }
    return "";
}

// A one-channel JPEG picture of one grey level.
QByteArray grayJpeg(int width, int height, unsigned char level) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which already reports its
    // own errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // A null buffer with size 0 tells jpeg_mem_dest to allocate the memory itself and to enlarge
    // it as needed; the caller then owns it and releases it with free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    // Picks its settings by the input colour space, so that has to be set first.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width), level);
    // The library advances next_scanline with each row it takes. The same row is written every
    // time, so a height of 4 means four passes.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied only after jpeg_finish_compress, which writes out the last bytes and sets the final
    // buffer and size. QByteArray makes its own copy, so the buffer can be freed next.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    free(buffer);
    return bytes;
}

// Lossy compression can leave black slightly off zero, so each channel may go up to 23.
bool blackish(QRgb pixel) {
    return qRed(pixel) < 24 && qGreen(pixel) < 24 && qBlue(pixel) < 24;
}

TEST(Picture, EachArtworkPictureDecodesToItsSizeOnBlack) {
    const struct {
        const char* name;
        QSize size;
        QPoint background;  // a point off the lettering
    } pictures[] = {
        {"logo.jpg", {400, 70}, {2, 2}},
        {"menu_zorvi.jpg", {150, 30}, {1, 28}},
        {"menu_options.jpg", {150, 30}, {1, 28}},
        {"menu_result.jpg", {150, 30}, {1, 28}},
    };
    for (const auto& picture : pictures) {
        const QImage image = artworkPicture(picture.name);
        EXPECT_EQ(image.size(), picture.size) << picture.name;
        EXPECT_EQ(image.format(), QImage::Format_RGB888) << picture.name;
        EXPECT_TRUE(blackish(image.pixel(picture.background))) << picture.name;
    }
}

TEST(Picture, LetteringIsGreen) {
    // Somewhere along the middle row of each picture the letters show clearly green.
    for (const char* name : {"logo.jpg", "menu_zorvi.jpg", "menu_options.jpg", "menu_result.jpg"}) {
        const QImage image = artworkPicture(name);
        int greenPixels = 0;
        for (int x = 0; x < image.width(); ++x) {
            // The pictures differ in height, so the row does too: 25 of 70 in the logo, 11 of 30
            // in the menu pictures. Building a std::string makes the comparison go by text and not
            // by pointer.
            const QRgb pixel = image.pixel(x, name == std::string("logo.jpg") ? 25 : 11);
            // Green must be bright and also stand out from the other two channels: (100, 160, 100)
            // counts, but the near-white (200, 220, 200) does not, since 220 is not above 240.
            if (qGreen(pixel) > 150 && qGreen(pixel) > qRed(pixel) + 40 &&
                qGreen(pixel) > qBlue(pixel) + 40)
                ++greenPixels;
        }
        EXPECT_GT(greenPixels, 10) << name;
    }
}

TEST(Picture, CorruptDataRaisesAnErrorAndTheProgramGoesOn) {
    const QByteArray logo = artworkBytes("logo.jpg");
    // Stops the test here if the logo did not load, because the loop below writes at fixed
    // positions from 1000 to 1099.
    ASSERT_FALSE(logo.isEmpty());
    QByteArray garbled = logo;
    // The bytes written run down from 0x17 to 0x00 and then from 0xFF to 0xB4. In JPEG picture
    // data an 0xFF followed by a non-zero byte reads as a marker, which fits the expected message
    // about the data segment ending early.
    for (qsizetype i = 1000; i < 1100; ++i)
        garbled[i] = static_cast<char>(0xFF - i);

    // libjpeg itself only warns about data that is cut short or garbled and fills in the rest, so
    // these cases require the decoder to turn such warnings into errors. The 0x47 0x49 in one
    // message are the letters "GI" that its input starts with.
    const struct {
        const char* what;
        QByteArray bytes;
        std::string error;
    } corrupt[] = {
        {"nothing", QByteArray(), "Cannot decode the JPEG picture: Empty input file"},
        {"not a JPEG", QByteArray("GIF89a, or anything else"),
         "Cannot decode the JPEG picture: Not a JPEG file: starts with 0x47 0x49"},
        {"cut in the header", logo.left(100),
         "Cannot decode the JPEG picture: Premature end of JPEG file"},
        {"cut in the picture data", logo.left(logo.size() / 2),
         "Cannot decode the JPEG picture: Premature end of JPEG file"},
        {"garbled picture data", garbled,
         "Cannot decode the JPEG picture: Corrupt JPEG data: premature end of data segment"},
    };
    for (const auto& bytes : corrupt)
        EXPECT_EQ(decodeFailure(bytes.bytes), bytes.error) << bytes.what;

    // Decoding after the failures still works.
    EXPECT_EQ(decodeJfif(logo).size(), QSize(400, 70));
}

TEST(Picture, GrayscalePictureComesOutAsRgb) {
    const QImage image = decodeJfif(grayJpeg(8, 4, 128));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.size(), QSize(8, 4));
    const QRgb pixel = image.pixel(3, 2);
    // The level may shift a little in compression, but the three channels must be exactly equal,
    // as they come from one gray value.
    EXPECT_NEAR(qRed(pixel), 128, 3);
    EXPECT_EQ(qRed(pixel), qGreen(pixel));
    EXPECT_EQ(qGreen(pixel), qBlue(pixel));
}

TEST(Picture, MissingArtworkRaisesAnError) {
    try {
        artworkPicture("nothing.jpg");
        // Reached only when nothing was thrown; without it, a call that raises no error would pass
        // the test.
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "Cannot find the picture :/artwork/nothing.jpg");
    }
}

}  // namespace
}  // namespace urna
