// Decoding the frames found in the running text of a log that arrives in pieces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/log_decoder.h"
#include "records/reception_time.h"
#include "scan/running_text_scanner.h"

namespace selvano {

// Hands every frame that RunningTextScanner finds in the text of one input to a
// LogDecoder, with the number of the line it stands on (a frame wrapped across a line end:
// the line it begins on) and its reception time. Lines end at LF, CR LF or a CR alone (the
// line end of old Macintosh programs); a partial line waits for its line end, in flat
// memory however long.
class ScanningLogDecoder {
  public:
    ScanningLogDecoder(LogDecoder& decoder, std::string_view name)
        : decoder_(decoder), name_(name) {}
    // The scanner hands its frames to a function that holds this object's address.
    ScanningLogDecoder(const ScanningLogDecoder&) = delete;
    ScanningLogDecoder& operator=(const ScanningLogDecoder&) = delete;

    // Takes the next text of the input. A frame that no time stamp of the log dates is
    // received at `arrived`, when given: when the line it ends arrived.
    void Feed(std::string_view text, std::optional<ReceptionTime> arrived = std::nullopt);

    // The text ends (or starts over): a partial last line is a line as it stands, and
    // the next text starts at line 1, without a time stamp.
    void Finish();

    // Whether the text so far held a character other than whitespace.
    bool HeldText() const { return heldText_; }

    // Frames found broken up and put back together so far (RunningTextScanner::Rejoined).
    std::uint64_t Rejoined() const { return scanner_.Rejoined(); }

  private:
    void AddToLine(std::string_view piece);
    void EndLine();

    LogDecoder& decoder_;
    std::string name_;
    RunningTextScanner scanner_;
    std::uint64_t line_ = 1;  // the number of the line being read
    bool lineOpen_ = false;   // some of the line has come
    bool afterCr_ = false;    // the last line ended at a CR: an LF next belongs to it
    bool heldText_ = false;
    std::optional<ReceptionTime> arrived_;
    const RunningTextScanner::Visit decode_ = [this](const ScannedFrame& frame) {
        LineOrigin origin;
        origin.receivedUtc = frame.receivedUtc ? frame.receivedUtc : arrived_;
        decoder_.DecodeLine(frame.text, name_, frame.wrapped ? line_ - 1 : line_, origin);
    };
};

}  // namespace selvano
