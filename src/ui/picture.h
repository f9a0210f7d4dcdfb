// The program's pictures: JFIF (JPEG) images decoded with libjpeg.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace urna {

// Decodes a JFIF image held in memory into an RGB image (QImage::Format_RGB888); grayscale
// pictures come out as RGB too. Corrupt or truncated data raises urna::Error.
QImage decodeJfif(const QByteArray& bytes);

// One of the pictures compiled into the program (":/artwork/<name>", e.g. "logo.jpg"), decoded.
// A missing or corrupt picture raises urna::Error.
QImage artworkPicture(const QString& name);

}  // namespace urna
