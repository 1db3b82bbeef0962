#include "csv_export.h"

#include <QSaveFile>

#include <string>

#include "frame_lines.h"
#include "log_follower.h"
#include "text_to_csv.h"

namespace selvano {

CsvExport ExportCsv(const QString& path, std::string_view text, const QString& source) {
    const std::string csv = cli::TextToCsv(text, source.toStdString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {.written = false, .frames = 0, .error = file.errorString()};
    }
    const auto size = static_cast<qint64>(csv.size());
    if (file.write(csv.data(), size) != size || !file.commit()) {
        // The temporary file is removed; whatever stood at path is untouched.
        return {.written = false, .frames = 0, .error = file.errorString()};
    }
    return {.written = true, .frames = CountFrameLines(text), .error = {}};
}

qsizetype CountFrameLines(std::string_view text) {
    LineAssembler lines;
    std::string normalised;
    qsizetype frames = 0;
    const auto count = [&](std::string_view line) {
        if (NormaliseFrameLine(line, normalised)) {
            ++frames;
        }
    };
    lines.Feed(text, count);
    lines.Finish(count);
    return frames;
}

}  // namespace selvano
