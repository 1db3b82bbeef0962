#include "export/qt/bitmap_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImageWriter>

#include <string_view>

#include "export/new_file.h"

namespace selvano {

Expected<void, BitmapNotWritten> WriteBitmap24(const QImage& image, const QString& path) {
    using Failure = Unexpected<BitmapNotWritten>;
    if (image.isNull()) {
        return Failure({false, QCoreApplication::translate("WriteBitmap24",
                                                           "The window has no area to capture.")});
    }
    // Encoded in memory first, so every byte that goes to the disk is checked there.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Without an alpha channel the bitmap is written with 24 bits per pixel.
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
        return Failure({false, writer.errorString()});
    }
    const NewFileResult file =
        WriteNewFile(QFile::encodeName(path).toStdString(),
                     std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!file) {
        return Failure({file.error().nameTaken, QString::fromStdString(file.error().reason)});
    }
    return {};
}

}  // namespace selvano
