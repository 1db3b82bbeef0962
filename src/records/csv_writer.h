#pragma once

#include "records/frame_writer.h"
#include "records/last_escaped.h"
#include "records/number_text_cache.h"

namespace selvano {

// RFC 4180 CSV with a header row and LF line ends.
class CsvWriter : public FrameWriter {
  public:
    // sky: the pass and the satellite's place follow the other columns.
    explicit CsvWriter(bool sky = false) : sky_(sky) {}
    void Begin(std::string& out) override;
    void AppendHead(std::string& out, std::string_view file, std::uint64_t line,
                    std::uint64_t frame, std::string_view raw) override;
    void AppendField(std::string& out, const FrameField& field, std::optional<double> value,
                     bool suspect) override;
    void AppendTail(std::string& out, const DecodedFrame& frame) override;

  private:
    bool sky_;
    NumberTextCache numbers_;
    LastEscaped files_;
};

// Appends text as one CSV field, quoted when it holds a comma, quote, CR or LF.
void AppendCsvField(std::string& out, std::string_view text);

}  // namespace selvano
