#include "records/frame_writer.h"

#include "records/csv_writer.h"
#include "records/json_writer.h"
#include "records/table_writer.h"

namespace selvano {

std::unique_ptr<FrameWriter> MakeFrameWriter(OutputFormat format,
                                             const std::vector<std::string>& inputNames) {
    switch (format) {
        case OutputFormat::Json:
            return std::make_unique<JsonWriter>();
        case OutputFormat::Table:
            return std::make_unique<TableWriter>(inputNames);
        case OutputFormat::Csv:
            break;
    }
    return std::make_unique<CsvWriter>();
}

}  // namespace selvano
