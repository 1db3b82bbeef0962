// The rows selvano-cli history writes, in the decoder's three output formats: CSV with a
// header row, JSON Lines with the header's keys, or a table with aligned columns.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/frame_writer.h"
#include "records/output_buffer.h"

namespace selvano::cli {

struct HistoryColumn {
    std::string key;
    bool number;  // JSON writes its cells bare, a table aligns them right
};

class HistoryRows {
  public:
    virtual ~HistoryRows() = default;
    virtual void Begin(std::vector<HistoryColumn> columns) = 0;
    // One cell per column; nothing where there is no value.
    virtual void Row(const std::vector<std::optional<std::string>>& cells) = 0;
    virtual void End() = 0;
    // The text of a channel's value (channel -1: a plain number): exact in data formats,
    // as the window shows it in a table.
    virtual std::string Number(int channel, double value) const = 0;
};

std::unique_ptr<HistoryRows> MakeHistoryRows(OutputFormat format, OutputBuffer& out);

}  // namespace selvano::cli
