#include "nconvert/png_file_conversion.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <optional>
#include <string_view>

#include "export/new_file.h"
#include "export/screenshot_name.h"
#include "nconvert/bitmap_check.h"

namespace selvano::nconvert {

namespace {

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The picture in bytes, or the reason it cannot be read. A bitmap is checked first: a
// decoder fills what a cut-off file lacks with whatever memory held.
QImage ReadPicture(const QByteArray& bytes, QString& problem) {
    std::optional<BitmapCheck> bitmap;
    if (LooksLikeBitmap(View(bytes))) {
        bitmap = CheckBitmap(View(bytes));
        if (!bitmap->sound) {
            problem = QString::fromStdString(bitmap->problem);
            return {};
        }
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull()) {
        problem = reader.errorString();
        return {};
    }
    if (bitmap && image.size() != QSize(bitmap->width, bitmap->height)) {
        problem = QStringLiteral("the bitmap decodes to %1 x %2 pixels, its header says %3 x %4")
                      .arg(image.width())
                      .arg(image.height())
                      .arg(bitmap->width)
                      .arg(bitmap->height);
        return {};
    }
    return image;
}

}  // namespace

Expected<ConvertedPng, QString> ConvertToPng(const QString& path, const ConvertOptions& options) {
    const auto failure = [](QString why) { return Unexpected<QString>(std::move(why)); };
    ConvertedPng result;
    result.pngPath = QString::fromStdString(PngNameFor(path.toStdString()));

    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        return failure(QStringLiteral("cannot read %1: %2").arg(path, source.errorString()));
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        return failure(QStringLiteral("cannot read %1: %2").arg(path, source.errorString()));
    }
    source.close();

    QString problem;
    QImage image = ReadPicture(bytes, problem);
    if (image.isNull()) {
        return failure(QStringLiteral("cannot read %1: %2").arg(path, problem));
    }
    if (options.reduceColours) {
        // At most 256 colours: exact when the picture has no more, else dithered.
        image = image.convertToFormat(QImage::Format_Indexed8, Qt::AutoColor | Qt::DiffuseDither);
    }

    // Encoded in memory, then written under a temporary name and renamed: the PNG name
    // never holds a partial file, and an existing file or link of that name is kept.
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&pngBuffer, "png");
    if (!writer.write(image)) {
        return failure(
            QStringLiteral("cannot write %1: %2").arg(result.pngPath, writer.errorString()));
    }
    const NewFileResult written =
        WriteNewFile(QFile::encodeName(result.pngPath).toStdString(), View(png));
    if (!written) {
        QString why = QStringLiteral("cannot write %1: %2")
                          .arg(result.pngPath, QString::fromStdString(written.error().reason));
        if (written.error().nameTaken) {
            why += QStringLiteral(" (it is not replaced)");
        }
        return failure(why);
    }

    // Only now, with the PNG complete on disk, may the bitmap go.
    if (options.deleteSource && !source.remove()) {
        result.warning = QStringLiteral("%1 was written, but %2 could not be deleted: %3")
                             .arg(result.pngPath, path, source.errorString());
    }
    return result;
}

}  // namespace selvano::nconvert
