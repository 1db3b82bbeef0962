/*
 * Builds the whole CSV in memory, with one writer Write for each frame the archive read hands back
 * for the time query. The text is saved to path in one call, and only after the read succeeded.
 * The count returned is the number of frames given to the writer.
 */
#include "ui/history/history_export.h"

#include <string>

#include "archive/channel_series.h"
#include "records/frame_writer.h"
#include "ui/logs/csv_export.h"

namespace selvano {

Expected<std::uint64_t, QString> ExportHistoryCsv(FrameStore& store, std::int64_t fromMs,
                                                  std::int64_t toMs, const QString& path) {
    const auto writer = MakeFrameWriter(OutputFormat::Csv, {});
    std::string csv;
    writer->Begin(csv);
    std::uint64_t frames = 0;
    FrameQuery query;
    query.since = ReceptionTime(std::chrono::milliseconds(fromMs));
    query.until = ReceptionTime(std::chrono::milliseconds(toMs));
    const auto read = ReadDecodedFrames(
        store, query,
        [&](const StoredFrameView& frame, const FrameRecord& record, SlotMask written) {
            ++frames;
            // Frames are numbered 1, 2, 3… in read order, the receiving station goes in the file
            // column, and line stays 0.
            writer->Write(
                {.file = frame.station,
                 .line = 0,
                 .frame = frames,
                 .raw = frame.line,
                 .record = record,
                 .written = written,
                 .receivedUtc = ReceptionTime(std::chrono::milliseconds(frame.receivedMs)),
                 .lowestConfidence = frame.lowestConfidence},
                csv);
        });
    if (!read) {
        return Unexpected(QString::fromStdString(read.error()));
    }
    if (auto saved = SaveWholeFile(path, csv); !saved) {
        return Unexpected(saved.error());
    }
    return frames;
}

}  // namespace selvano
