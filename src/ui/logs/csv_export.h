// Writing the frames of the input box to a CSV file, in the command-line decoder's form.
#pragma once

#include <QString>

#include <span>
#include <string>
#include <string_view>

#include "common/expected.h"
#include "records/decoded_frame.h"

namespace selvano {

// Writes bytes to path whole or not at all: under a temporary name renamed into place at
// the end, so a failure leaves any file already at path as it was and no partial file.
Expected<void, QString> SaveWholeFile(const QString& path, const std::string& bytes);

// Writes the CSV of text (lines ending in LF or CR LF) to path, with source in the file
// column, and origins[i] (where given) as where line i + 1 came from. The file is
// written under a temporary name and renamed into place at the end,
// so a failure leaves any file already at path as it was and no partial file behind.
// Returns the number of frame records written, or why the file could not be written.
Expected<qsizetype, QString> ExportCsv(const QString& path, std::string_view text,
                                       const QString& source,
                                       std::span<const LineOrigin> origins = {});

}  // namespace selvano
