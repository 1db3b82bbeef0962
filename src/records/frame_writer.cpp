#include "records/frame_writer.h"

#include <cmath>
#include <cstdio>

#include "records/csv_writer.h"
#include "records/json_writer.h"
#include "records/table_writer.h"

namespace selvano {

std::unique_ptr<FrameWriter> MakeFrameWriter(OutputFormat format,
                                             const std::vector<std::string>& inputNames,
                                             FrameColumns columns) {
    const bool sky = columns == FrameColumns::ReceptionAndSky;
    switch (format) {
        case OutputFormat::Json:
            return std::make_unique<JsonWriter>(sky);
        case OutputFormat::Table:
            return std::make_unique<TableWriter>(inputNames, sky);
        case OutputFormat::Csv:
            break;
    }
    return std::make_unique<CsvWriter>(sky);
}

std::string SkyAngleText(double degrees) {
    // Hundredths, as the pass listing gives them; an azimuth that rounds up to a full turn
    // is north, and no angle is written as "-0.00".
    double hundredths = std::round(degrees * 100);
    if (hundredths >= 36000) {
        hundredths -= 36000;
    }
    if (hundredths == 0) {
        hundredths = 0;
    }
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.2f", hundredths / 100);
    return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace selvano
