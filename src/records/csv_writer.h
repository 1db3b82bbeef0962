#pragma once

#include "records/frame_writer.h"
#include "records/number_text_cache.h"

namespace selvano {

// RFC 4180 CSV with a header row and LF line ends.
class CsvWriter : public FrameWriter {
  public:
    void Begin(std::string& out) override;
    void Write(const DecodedFrame& frame, std::string& out) override;

  private:
    NumberTextCache numbers_;
};

// Appends text as one CSV field, quoted when it holds a comma, quote, CR or LF.
void AppendCsvField(std::string& out, std::string_view text);

}  // namespace selvano
