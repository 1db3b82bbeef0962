#pragma once

#include <bitset>
#include <string_view>

#include "decoder/frame_format.h"
#include "decoder/frame_record.h"

namespace selvano {

// Which value slots a decode wrote; a slot whose conversion failed is not set.
using SlotMask = std::bitset<kChannelCount>;

// Decodes the nine fields of a normalised frame line (kFrameLineLength characters) into
// record.Value(0..8), and marks in record.suspect the fields that hold a character their
// conversion takes as no digit (likely CW copy errors). A slot whose conversion fails keeps its
// content. thermistorOhms is carried from frame to frame: it is replaced only when this frame's
// resistance can be computed, and the temperature is always taken from the value it holds
// afterwards.
SlotMask DecodeFrameLine(std::string_view line, FrameRecord& record, double& thermistorOhms);

// The text of one field of a frame line. Characters are counted as Unicode code points;
// each non-ASCII character stands in the field as one byte that is no digit at all, so it
// never reads as part of a number.
class FrameFieldText {
  public:
    explicit FrameFieldText(std::string_view line);
    std::string_view Of(const FrameField& field) const;

  private:
    char cells_[kFrameLineLength]{};
};

}  // namespace selvano
