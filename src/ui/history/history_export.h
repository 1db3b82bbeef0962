// The archive's frames of a time range written as CSV, in the command-line decoder's form
// with the station that received each frame in the file column.
#pragma once

#include <QString>

#include <cstdint>

#include "archive/frame_store.h"
#include "common/expected.h"

namespace selvano {

// Writes the frames received in [fromMs, toMs] to path, whole or not at all; the number of
// frames written, or why the file could not be written or the archive not read.
Expected<std::uint64_t, QString> ExportHistoryCsv(FrameStore& store, std::int64_t fromMs,
                                                  std::int64_t toMs, const QString& path);

}  // namespace selvano
