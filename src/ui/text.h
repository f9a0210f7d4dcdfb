// The boundary between the widgets' Unicode and the program's windows-1251 texts.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace urna {

QString toQt(std::string_view cp1251);
// Characters that windows-1251 cannot hold become "?".
std::string fromQt(const QString& text);
// For UTF-8 texts: messages, captions of the catalogue, paths.
inline QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace urna
