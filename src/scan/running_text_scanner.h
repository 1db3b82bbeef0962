// Finding the frame lines in running text, as CW decoder programs write their logs: a
// time stamp may start a line, and several frames may stand on one line among other words.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/frame_format.h"
#include "decoder/frame_lines.h"
#include "records/reception_time.h"
#include "scan/log_time_stamp.h"

namespace selvano {

// What a frame line looks like, for the operator who finds none in a log.
inline constexpr std::string_view kFrameLineHint =
    "a frame line holds 25 letters and digits, such as SEL01CA87850001E330000305, "
    "on a line of its own or between spaces";

struct ScannedFrame {
    std::string_view text;  // the normalised frame line
    // Where it stands in its line, in bytes: the text from its first to its last character.
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    // From the log's latest time stamp, when that stamp is in UTC.
    std::optional<ReceptionTime> receivedUtc;
};

// Finds the frames of one line after another. A line is handed in as pieces of any size
// (without its line end), and memory stays flat however long it grows:
// - a time stamp at its start (log_time_stamp.h) is taken off; its time is kept for the
//   frames of that line and of the lines after it, until the next stamp;
// - when what is left is a frame line (frame_lines.h: 25 characters once upper-cased and
//   stripped of spaces), it is one frame, as in a log of frame lines alone;
// - otherwise every group of exactly 25 characters between whitespace is a frame when it
//   looks like one: letters and digits only, a decimal digit among them, and at most four
//   characters after its three-character header that are no hexadecimal digit (copy
//   errors); so a long word or a run of noise in the text is not taken for a frame.
class RunningTextScanner {
  public:
    using Visit = std::function<void(const ScannedFrame&)>;

    // Adds the next piece of the current line; visit sees the frames it completes.
    void Add(std::string_view piece, const Visit& visit);

    // Ends the current line; visit sees the frames it still held.
    void EndLine(const Visit& visit);

    // The text starts over: the current line and the latest time stamp are forgotten.
    void StartOver() { *this = {}; }

  private:
    void TakeStamp(const Visit& visit);
    void Scan(std::string_view bytes, const Visit& visit);
    void EndGroup(const Visit& visit);

    std::optional<ReceptionTime> stampTime_;  // of the latest stamp
    // The start of the line, until it shows whether it begins with a stamp.
    std::array<char, kLogTimeStampWindow> head_{};
    std::size_t headSize_ = 0;
    bool stampTaken_ = false;
    std::uint64_t position_ = 0;  // bytes of the line scanned
    // The line after its stamp, for the frame line rule.
    FrameLineNormaliser rest_;
    std::uint64_t restBegin_ = 0;  // its first and last character other than a space
    std::uint64_t restEnd_ = 0;
    bool restHasText_ = false;
    int framesOnLine_ = 0;
    // The group of characters between whitespace being read.
    std::array<char, kFrameLineLength> group_{};
    std::uint64_t groupBegin_ = 0;
    std::uint64_t groupLength_ = 0;
};

}  // namespace selvano
