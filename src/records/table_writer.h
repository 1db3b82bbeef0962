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
    // sky: the pass and the satellite's place follow the other columns.
    explicit TableWriter(const std::vector<std::string>& inputNames, bool sky = false);
    void Begin(std::string& out) override;
    void AppendHead(std::string& out, std::string_view file, std::uint64_t line,
                    std::uint64_t frame, std::string_view raw) override;
    void AppendField(std::string& out, const FrameField& field, std::optional<double> value,
                     bool suspect) override;
    void AppendTail(std::string& out, const DecodedFrame& frame) override;

  private:
    struct Column {
        std::string header;
        std::size_t width;
    };
    void AppendCell(std::string& out, std::size_t column, std::string_view text) const;
    // Columns before the channels: the file (when shown), line and frame.
    std::size_t FirstChannelColumn() const { return showFile_ ? 3 : 2; }

    bool showFile_;
    bool sky_;
    std::vector<Column> columns_;
};

}  // namespace selvano
