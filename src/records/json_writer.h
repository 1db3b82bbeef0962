#pragma once

#include "records/frame_writer.h"
#include "records/number_text_cache.h"

namespace selvano {

// JSON Lines: one object per frame, with the keys of the CSV header.
class JsonWriter : public FrameWriter {
  public:
    void Begin(std::string&) override {}
    void Write(const DecodedFrame& frame, std::string& out) override;

  private:
    NumberTextCache numbers_;
};

// Appends text as a JSON string. Bytes that are not valid UTF-8 become U+FFFD, so the
// output stays valid JSON whatever the input held.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace selvano
