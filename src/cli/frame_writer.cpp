/*
 * Picks the writer for the output format: JSON, a table given the input names, or CSV, which any
 * value the switch does not return for also gets.
 */
#include "cli/frame_writer.h"

#include "cli/csv_writer.h"
#include "cli/json_writer.h"
#include "cli/table_writer.h"

namespace selvano::cli {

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

}  // namespace selvano::cli
