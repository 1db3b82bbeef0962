/*
 * Converts the text to CSV with TextToCsv and writes it through QSaveFile. It returns the number
 * of frame records, or the file's error text.
 */
#include "ui/csv_export.h"

#include <QSaveFile>

#include <string>

#include "records/text_to_csv.h"

namespace selvano {

Expected<qsizetype, QString> ExportCsv(const QString& path, std::string_view text,
                                       const QString& source) {
    // source becomes the file column of every record.
    const CsvText csv = TextToCsv(text, source.toStdString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Unexpected(file.errorString());
    }
    const auto size = static_cast<qint64>(csv.csv.size());
    if (file.write(csv.csv.data(), size) != size || !file.commit()) {
        // The temporary file is removed; whatever stood at path is untouched.
        return Unexpected(file.errorString());
    }
    // The count is of the frames TextToCsv found, not of lines written.
    return static_cast<qsizetype>(csv.frames);
}

}  // namespace selvano
