// Predicted passes written as CSV, JSON Lines or an aligned table, as the decoder writes
// its frames.
#pragma once

#include <span>
#include <string>

#include "orbit/pass_prediction.h"
#include "records/frame_writer.h"

namespace selvano::cli {

// The whole text for these passes: CSV with its header row, one JSON object per pass and
// line, or a table with its header (and a line saying there is none when there is none).
std::string PassesText(OutputFormat format, std::span<const orbit::Pass> passes);

}  // namespace selvano::cli
