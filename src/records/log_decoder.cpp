#include "records/log_decoder.h"

#include "decoder/frame_line.h"
#include "decoder/frame_lines.h"

namespace selvano {

void LogDecoder::DecodeLine(std::string_view line, std::string_view name,
                            std::uint64_t lineNumber) {
    if (!NormaliseFrameLine(line, normalised_)) {
        return;
    }
    FrameRecord record;  // every frame starts empty: nothing is carried but the resistance
    const SlotMask written = DecodeFrameLine(normalised_, record, thermistorOhms_);
    const DecodedFrame frame{name, lineNumber, ++frameCount_, normalised_, record, written};
    writer_.Write(frame, out_.Text());
    out_.MaybeFlush();
}

}  // namespace selvano
