// Writing the frames of the input box to a CSV file, in the command-line decoder's form.
#pragma once

#include <QString>

#include <string_view>

namespace selvano {

struct CsvExport {
    bool written = false;
    qsizetype frames = 0;  // frame records written
    QString error;         // why the file could not be written otherwise
};

// Writes the CSV of text (lines ending in LF or CR LF) to path, with source in the file
// column. The file is written under a temporary name and renamed into place at the end,
// so a failure leaves any file already at path as it was and no partial file behind.
CsvExport ExportCsv(const QString& path, std::string_view text, const QString& source);

}  // namespace selvano
