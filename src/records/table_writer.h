#pragma once

#include <string>
#include <vector>

#include "records/frame_writer.h"

namespace selvano {

// Aligned columns for reading, with the texts the decoder window shows. Column widths are
// fixed before the first frame, so the table streams like the other formats.
class TableWriter : public FrameWriter {
  public:
    // The file column appears only when more than one input is decoded.
    explicit TableWriter(const std::vector<std::string>& inputNames);
    void Begin(std::string& out) override;
    void Write(const DecodedFrame& frame, std::string& out) override;

  private:
    struct Column {
        std::string header;
        std::size_t width;
    };
    void AppendCell(std::string& out, std::size_t column, std::string_view text) const;

    bool showFile_;
    std::vector<Column> columns_;
};

}  // namespace selvano
