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
    // For a frame wrapped from the line before, the part of it on this line.
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    // From the time stamp of the line it stands on (of its first part), when that stamp
    // names its zone.
    std::optional<ReceptionTime> receivedUtc;
    // It began on the line before, whose end broke it in two.
    bool wrapped = false;
};

// Finds the frames of one line after another. A line is handed in as pieces of any size
// (without its line end), and memory stays flat however long it grows:
// - a time stamp at its start (log_time_stamp.h) is taken off; its time dates the frames
//   of that line alone, so a line without a stamp, or with one that is not recognised (it
//   stays in the text), dates none;
// - when what is left is a frame line (frame_lines.h: 25 characters once upper-cased and
//   stripped of spaces), it is one frame, as in a log of frame lines alone;
// - otherwise every group of exactly 25 characters between whitespace is a frame when it
//   looks like one: letters and digits only, a decimal digit among them, and at most four
//   characters after its three-character header that are no hexadecimal digit (copy
//   errors, the receiving program's marks "*" and "?" for a character it could not read
//   among them); so a long word or a run of noise in the text is not taken for a frame;
// - frames a receiving program broke up are put back together when the result looks like
//   a frame and starts with the header of the frames found whole in the text (the beacon's
//   "SEL" before the first one): the pieces of a frame split by spaces, or by the line end
//   of a log wrapped at a fixed width (its last pieces on one line, its first on the next),
//   and a frame with noise or punctuation glued to it ("ESEL...", "...022A.", "<...>",
//   "...=") is cut free. A piece that starts with the header begins a new frame, so halves
//   of two frames are never joined.
class RunningTextScanner {
  public:
    using Visit = std::function<void(const ScannedFrame&)>;

    // Adds the next piece of the current line; visit sees the frames it completes.
    void Add(std::string_view piece, const Visit& visit);

    // Ends the current line; visit sees the frames it still held.
    void EndLine(const Visit& visit);

    // The text starts over: the current line, the header learnt and a frame half read are
    // forgotten (the count of frames put back together goes on).
    void StartOver();

    // Frames found broken up and put back together (split by spaces or line ends, or cut
    // free of characters glued to them), since the scanner was made.
    std::uint64_t Rejoined() const { return rejoined_; }

  private:
    // Characters a group may hold and still be cut down to a frame.
    static constexpr std::size_t kGroupRoom = kFrameLineLength + 8;

    // The pieces of a broken-up frame read so far.
    struct Pieces {
        std::array<char, kFrameLineLength> text{};
        std::size_t size = 0;
        int count = 0;
        std::uint64_t begin = 0;  // of the first piece on the current line
        bool fromLineBefore = false;
        bool onThisLine = false;  // a piece of it stands on the current line
        std::optional<ReceptionTime> receivedUtc;
    };

    void TakeStamp(const Visit& visit);
    void Scan(std::string_view bytes, const Visit& visit);
    void EndGroup(const Visit& visit);
    bool CutFree(std::string_view core, std::uint64_t coreBegin, const Visit& visit);
    void AddPiece(std::string_view piece, std::uint64_t begin, bool endsGroup, const Visit& visit);
    bool HasHeader(std::string_view frame) const;
    bool StartsHeader(std::string_view piece) const;  // a part of the header, from its start
    void Found(std::string_view frame, std::uint64_t begin, std::uint64_t end,
               std::optional<ReceptionTime> receivedUtc, bool wrapped, const Visit& visit);

    // Of the whole text.
    std::array<char, 3> header_{'S', 'E', 'L'};  // of the latest frame found whole
    Pieces pieces_;
    std::array<char, kFrameLineLength> found_{};  // the text of the frame last visited
    std::uint64_t rejoined_ = 0;

    // Of the current line.
    std::optional<ReceptionTime> stampTime_;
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
    int joinedOnLine_ = 0;  // of them, put together from pieces of this line alone
    // The group of characters between whitespace being read.
    std::array<char, kGroupRoom> group_{};
    std::uint64_t groupBegin_ = 0;
    std::uint64_t groupLength_ = 0;
};

}  // namespace selvano
