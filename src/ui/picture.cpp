#include "ui/picture.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE declared
#include <string>

#include <jpeglib.h>

#include "base/error.h"

namespace urna {
namespace {

// libjpeg's own error handler calls exit(); this one jumps back to the decoding step with the
// message. The steps that set the jump point hold only trivially destructible locals, so the jump
// skips no destructor.
struct JumpingErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jumpBack;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jumpOnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<JumpingErrorManager*>(info->err);
    manager->base.format_message(info, manager->message);
    std::longjmp(manager->jumpBack, 1);
}

// Warnings (level -1) report damaged data, which libjpeg would otherwise paper over with grey
// rows; a picture that is not whole is refused. Trace messages (levels 0 and up) are ignored.
void jumpOnWarning(j_common_ptr info, int level) {
    if (level < 0)
        jumpOnError(info);
}

struct Decoder {
    jpeg_decompress_struct info;
    JumpingErrorManager errors;
};

// Creates the decompressor, reads the header and starts decompressing to RGB. False, with the
// message in the error manager, when the data is not a usable JPEG image.
bool startDecoding(Decoder& decoder, const unsigned char* data, unsigned long size) {
    if (setjmp(decoder.errors.jumpBack))
        return false;
    jpeg_create_decompress(&decoder.info);
    jpeg_mem_src(&decoder.info, data, size);
    jpeg_read_header(&decoder.info, TRUE);
    decoder.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decoder.info);
    return true;
}

// Decompresses every row into pixels (rows of bytesPerLine bytes) and finishes.
bool readRows(Decoder& decoder, unsigned char* pixels, qsizetype bytesPerLine) {
    if (setjmp(decoder.errors.jumpBack))
        return false;
    while (decoder.info.output_scanline < decoder.info.output_height) {
        JSAMPROW row = pixels + decoder.info.output_scanline * bytesPerLine;
        jpeg_read_scanlines(&decoder.info, &row, 1);
    }
    jpeg_finish_decompress(&decoder.info);
    return true;
}

// Owns the libjpeg decompressor so that it is destroyed however decoding ends.
class DecoderHolder {
public:
    DecoderHolder() {
        m_decoder.info.err = jpeg_std_error(&m_decoder.errors.base);
        m_decoder.errors.base.error_exit = jumpOnError;
        m_decoder.errors.base.emit_message = jumpOnWarning;
    }
    // Safe also when creation never ran or failed: the zeroed decompressor holds no memory.
    ~DecoderHolder() { jpeg_destroy_decompress(&m_decoder.info); }
    DecoderHolder(const DecoderHolder&) = delete;
    DecoderHolder& operator=(const DecoderHolder&) = delete;

    Decoder& decoder() { return m_decoder; }
    Error failure() const {
        return Error(std::string("Cannot decode the JPEG picture: ") + m_decoder.errors.message);
    }

private:
    Decoder m_decoder{};
};

}  // namespace

QImage decodeJfif(const QByteArray& bytes) {
    DecoderHolder holder;
    Decoder& decoder = holder.decoder();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (!startDecoding(decoder, data, static_cast<unsigned long>(bytes.size())))
        throw holder.failure();
    if (decoder.info.output_components != 3)
        throw Error("Cannot decode the JPEG picture: unsupported colour space");

    QImage image(static_cast<int>(decoder.info.output_width),
                 static_cast<int>(decoder.info.output_height), QImage::Format_RGB888);
    if (image.isNull())
        throw Error("Cannot decode the JPEG picture: it is too large");
    if (!readRows(decoder, image.bits(), image.bytesPerLine()))
        throw holder.failure();
    return image;
}

QImage artworkPicture(const QString& name) {
    const QString path = ":/artwork/" + name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error("Cannot find the picture " + path.toStdString());
    return decodeJfif(file.readAll());
}

}  // namespace urna
