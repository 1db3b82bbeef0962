#include "ui/logs/csv_export.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <string>

#include "records/text_to_csv.h"

namespace selvano {

namespace {

// Writes all of bytes, or tells why not. A write that takes only part of the bytes (the
// disk filled up) says nothing; the next one fails with the system's reason.
Expected<void, QString> WriteAll(QSaveFile& file, const std::string& bytes) {
    qint64 done = 0;
    const auto size = static_cast<qint64>(bytes.size());
    while (done < size) {
        const qint64 written = file.write(bytes.data() + done, size - done);
        if (written <= 0) {
            return Unexpected(file.error() != QFileDevice::NoError
                                  ? file.errorString()
                                  : QCoreApplication::translate(
                                        "ExportCsv", "only %1 of %2 bytes could be written")
                                        .arg(done)
                                        .arg(size));
        }
        done += written;
    }
    if (!file.flush()) {
        return Unexpected(file.errorString());
    }
    return {};
}

}  // namespace

Expected<void, QString> SaveWholeFile(const QString& path, const std::string& bytes) {
    QSaveFile file(path);
    // Unbuffered: a buffered write reports success for bytes that never reach the disk,
    // and the commit then puts an empty file in place of the earlier one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return Unexpected(file.errorString());
    }
    if (const auto written = WriteAll(file, bytes); !written) {
        file.cancelWriting();
        return Unexpected(written.error());
    }
    if (!file.commit()) {
        // The temporary file is removed; whatever stood at path is untouched.
        return Unexpected(file.errorString());
    }
    return {};
}

Expected<qsizetype, QString> ExportCsv(const QString& path, std::string_view text,
                                       const QString& source, std::span<const LineOrigin> origins) {
    const CsvText csv = TextToCsv(text, source.toStdString(), origins);
    if (auto saved = SaveWholeFile(path, csv.csv); !saved) {
        return Unexpected(saved.error());
    }
    return static_cast<qsizetype>(csv.frames);
}

}  // namespace selvano
