#pragma once

#include "records/frame_writer.h"
#include "records/last_escaped.h"
#include "records/number_text_cache.h"

namespace selvano {

// JSON Lines: one object per frame, with the keys of the CSV header.
class JsonWriter : public FrameWriter {
  public:
    // sky: the pass and the satellite's place follow the other keys.
    explicit JsonWriter(bool sky = false) : sky_(sky) {}
    void Begin(std::string&) override {}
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

// Appends text as a JSON string. Bytes that are not valid UTF-8 become U+FFFD, so the
// output stays valid JSON whatever the input held.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace selvano
