#include "ui/text.h"

#include <QList>

#include "base/codec.h"

namespace urna {

QString toQt(std::string_view cp1251) {
    QString out;
    out.reserve(static_cast<qsizetype>(cp1251.size()));
    for (const char c : cp1251) {
        const char32_t ch = cp1251Decode(static_cast<unsigned char>(c));
        out += QChar(static_cast<char16_t>(ch));  // every character of the code page is in the BMP
    }
    return out;
}

std::string fromQt(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (const char32_t ch : text.toUcs4())
        out += cp1251Encode(ch);
    return out;
}

}  // namespace urna
