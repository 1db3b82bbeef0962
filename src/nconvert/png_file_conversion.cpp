#include "nconvert/png_file_conversion.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include "export/screenshot_name.h"

namespace selvano::nconvert {

FileConversion ConvertToPng(const QString& path, const ConvertOptions& options) {
    FileConversion result;
    result.pngPath = QString::fromStdString(PngNameFor(path.toStdString()));

    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) {
        result.error = QStringLiteral("cannot read %1: %2").arg(path, reader.errorString());
        return result;
    }
    if (options.reduceColours) {
        // At most 256 colours: exact when the picture has no more, else dithered.
        image = image.convertToFormat(QImage::Format_Indexed8, Qt::AutoColor | Qt::DiffuseDither);
    }

    QSaveFile png(result.pngPath);
    if (!png.open(QIODevice::WriteOnly)) {
        result.error = QStringLiteral("cannot write %1: %2").arg(result.pngPath, png.errorString());
        return result;
    }
    QImageWriter writer(&png, "png");
    if (!writer.write(image)) {
        const QString reason =
            png.error() != QFileDevice::NoError ? png.errorString() : writer.errorString();
        png.cancelWriting();
        result.error = QStringLiteral("cannot write %1: %2").arg(result.pngPath, reason);
        return result;
    }
    if (!png.commit()) {
        result.error = QStringLiteral("cannot write %1: %2").arg(result.pngPath, png.errorString());
        return result;
    }
    result.converted = true;

    if (options.deleteSource) {
        QFile source(path);
        if (!source.remove()) {
            result.warning = QStringLiteral("%1 was written, but %2 could not be deleted: %3")
                                 .arg(result.pngPath, path, source.errorString());
        }
    }
    return result;
}

}  // namespace selvano::nconvert
