#include "records/plain_row_head.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>

#include "decoder/frame_format.h"
#include "records/decimal_digits.h"

namespace selvano {

namespace {

// Longer numbers than these are left to the writer: a made-up number of 20 digits could
// pass the largest 64-bit one.
constexpr std::size_t kMostDigits = 19;

std::string Digits(std::uint64_t value) {
    char text[20];
    return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

std::uint64_t NumberOf(std::string_view digits) {
    std::uint64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// Where two texts of one length differ: at the start of one run of `length` characters,
// or nowhere (npos). False when they differ in any other way.
bool FindRun(std::string_view a, std::string_view b, std::size_t length, std::size_t& at) {
    std::size_t begin = std::string::npos;
    std::size_t end = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            begin = std::min(begin, i);
            end = i + 1;
        }
    }
    at = begin;
    return begin == std::string::npos || end - begin == length;
}

void Replace(std::string& text, std::size_t at, std::string_view with) {
    if (at != std::string::npos) {
        text.replace(at, with.size(), with);
    }
}

}  // namespace

bool PlainRowHead::Ready(std::string_view file, std::uint64_t line, std::uint64_t frame) {
    const bool counted = line == line_.value && frame == frame_.value;  // the usual row
    if (!found_ || file != file_ ||
        (!counted && (!MoveTo(line_, line) || !MoveTo(frame_, frame)))) {
        Find(file, line, frame);
    }
    return usable_;
}

char* PlainRowHead::Put(char* p, std::string_view raw) {
    std::memcpy(p, text_.data(), kCopied);
    if (length_ > kCopied) {
        std::memcpy(p + kCopied, text_.data() + kCopied, length_ - kCopied);
    }
    if (rawAt_ != std::string::npos) {
        std::memcpy(p + rawAt_, raw.data(), static_cast<std::size_t>(kFrameLineLength));
    }
    // Counted on now, the digits have long landed when the next row's copy reads them; the
    // copy would otherwise wait for the writes of a count right before it.
    CountOn(line_);
    CountOn(frame_);
    return p + length_;
}

void PlainRowHead::CountOn(Number& number) {
    if (number.at != std::string::npos &&
        IncrementDecimal(std::span(text_.data() + number.at, number.digits))) {
        ++number.value;
    }
}

bool PlainRowHead::MoveTo(Number& number, std::uint64_t value) {
    if (value == number.value) {
        return true;
    }
    const std::string text = Digits(value);
    if (text.size() != number.digits) {
        return false;
    }
    if (number.at != std::string::npos) {
        text.copy(text_.data() + number.at, text.size());
    }
    number.value = value;
    return true;
}

std::string PlainRowHead::WrittenHead(std::string_view line, std::string_view frame,
                                      std::string_view raw) const {
    std::string head;
    writer_.AppendHead(head, file_, NumberOf(line), NumberOf(frame), raw);
    return head;
}

void PlainRowHead::Find(std::string_view file, std::uint64_t line, std::uint64_t frame) {
    file_.assign(file);
    found_ = true;
    usable_ = false;
    const std::string lineText = Digits(line);
    const std::string frameText = Digits(frame);
    line_ = {line, lineText.size()};
    frame_ = {frame, frameText.size()};
    if (line_.digits > kMostDigits || frame_.digits > kMostDigits) {
        return;
    }
    // Heads of made-up rows that differ in one place each show where it stands: the
    // numbers all ones or all twos, the line all A or all B, each a plain frame line.
    const auto lineLength = static_cast<std::size_t>(kFrameLineLength);
    const std::string ones(line_.digits, '1');
    const std::string frameOnes(frame_.digits, '1');
    const std::string as(lineLength, 'A');
    const std::string head = WrittenHead(ones, frameOnes, as);
    const std::string otherLine = WrittenHead(std::string(line_.digits, '2'), frameOnes, as);
    const std::string otherFrame = WrittenHead(ones, std::string(frame_.digits, '2'), as);
    const std::string otherRaw = WrittenHead(ones, frameOnes, std::string(lineLength, 'B'));
    std::size_t lineAt;
    std::size_t frameAt;
    std::size_t rawAt;
    for (const std::string* other : {&otherLine, &otherFrame, &otherRaw}) {
        if (other->size() != head.size()) {
            return;
        }
    }
    if (!FindRun(head, otherLine, line_.digits, lineAt) ||
        !FindRun(head, otherFrame, frame_.digits, frameAt) ||
        !FindRun(head, otherRaw, lineLength, rawAt)) {
        return;
    }
    const auto filled = [&](std::string_view lineDigits, std::string_view frameDigits,
                            std::string_view raw) {
        std::string text = head;
        Replace(text, lineAt, lineDigits);
        Replace(text, frameAt, frameDigits);
        Replace(text, rawAt, raw);
        return text;
    };
    // A row of different digits and letters throughout must come out as the writer's own.
    const std::string mixedLine = std::string("1234567890123456789").substr(0, line_.digits);
    const std::string mixedFrame = std::string("9876543210987654321").substr(0, frame_.digits);
    const std::string mixedRaw = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ").substr(0, lineLength);
    if (WrittenHead(mixedLine, mixedFrame, mixedRaw) != filled(mixedLine, mixedFrame, mixedRaw)) {
        return;
    }
    text_ = filled(lineText, frameText, as);
    length_ = text_.size();
    text_.append(kCopied, '\0');
    line_.at = lineAt;
    frame_.at = frameAt;
    rawAt_ = rawAt;
    usable_ = true;
}

}  // namespace selvano
