#include "export/qt/bitmap_file.h"

#include <QImageWriter>
#include <QSaveFile>

namespace selvano {

FileWriteResult WriteBitmap24(const QImage& image, const QString& path) {
    if (image.isNull()) {
        return {false, QStringLiteral("The window has no area to capture.")};
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {false, file.errorString()};
    }
    // Without an alpha channel the bitmap is written with 24 bits per pixel.
    QImageWriter writer(&file, "bmp");
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
        const QString reason =
            file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
        file.cancelWriting();
        return {false, reason};
    }
    if (!file.commit()) {
        return {false, file.errorString()};
    }
    return {true, {}};
}

}  // namespace selvano
