#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/frame_writer.h"

namespace selvano {

// The head of the rows of plain frame lines (file, line number, frame number, the line
// itself) as the writer writes it. For one input and one length of the two numbers, the
// writer's head is the same text around the numbers' digits and the line, so that text is
// found once, from heads the writer writes for made-up numbers and lines. A row's head is
// a copy of it with the row's line put in its place; after each copy the numbers in it are
// counted on by one in place, as the next row's mostly are.
class PlainRowHead {
  public:
    // Put copies this many bytes at once, and needs this much room past the head.
    static constexpr std::size_t kCopied = 64;

    explicit PlainRowHead(FrameWriter& writer) : writer_(writer) {}

    // Readies the head of a row of file, for Length and Put. False when the writer's heads
    // have no such text (numbers written otherwise than as their digits, or 20 digits
    // long): the writer then writes the head itself.
    bool Ready(std::string_view file, std::uint64_t line, std::uint64_t frame);

    // The length of the readied head.
    std::size_t Length() const { return length_; }

    // Writes the readied head of the row of raw, a plain frame line, at p, which has room
    // for Length() + kCopied bytes; returns the end of the head.
    char* Put(char* p, std::string_view raw);

  private:
    // A number of the head, and where its digits stand in text_ (npos while they are not
    // there: no usable text, or a number the writer leaves out).
    struct Number {
        std::uint64_t value = 0;
        std::size_t digits = 0;
        std::size_t at = std::string::npos;
    };

    // Makes number hold value, in text_ too; false when value has another number of digits.
    bool MoveTo(Number& number, std::uint64_t value);
    // Counts number on by one in text_, where the digits suffice.
    void CountOn(Number& number);
    void Find(std::string_view file, std::uint64_t line, std::uint64_t frame);
    std::string WrittenHead(std::string_view line, std::string_view frame,
                            std::string_view raw) const;

    FrameWriter& writer_;
    std::string file_;  // the input text_ is for
    bool found_ = false;
    bool usable_ = false;
    Number line_;
    Number frame_;
    std::size_t rawAt_ = std::string::npos;
    std::string text_;  // the head, then kCopied bytes to spare
    std::size_t length_ = 0;
};

}  // namespace selvano
