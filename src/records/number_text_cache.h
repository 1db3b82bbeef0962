#pragma once

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "records/exact_number.h"

namespace selvano {

// Longest text PutNumber writes: the shortest form of any double has at most 24 characters.
inline constexpr std::size_t kMaxNumberText = 32;
inline constexpr std::size_t kMaxCountText = 20;

// Writes a line or frame count in decimal at p; returns the end.
inline char* PutCount(char* p, std::uint64_t count) {
    return std::to_chars(p, p + kMaxCountText, count).ptr;
}

// Writes a confidence (0..1) as the shortest text that reads back as the same float; returns
// the end.
inline char* PutConfidence(char* p, float confidence) {
    return std::to_chars(p, p + kMaxNumberText, confidence).ptr;
}

// Remembers the exact text of recently written numbers. Logs repeat the same few hundred
// channel values over and over, and finding the shortest text of a double is the costliest
// step of writing a frame; the text is the same whether it comes from here or anew.
class NumberTextCache {
  public:
    // Writes the exact text of value at p (at most kMaxNumberText characters); returns the end.
    char* Put(char* p, double value) {
        if (IsSmallWholeNumber(value)) {  // as quick to write as to look up
            return std::to_chars(p, p + kMaxNumberText, static_cast<long long>(value)).ptr;
        }
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
        Entry& entry = entries_[(bits ^ (bits >> 29) ^ (bits >> 41)) % entries_.size()];
        if (!entry.used || entry.bits != bits) {
            const std::string text = ExactNumber(value);
            entry.length = static_cast<std::uint8_t>(text.copy(entry.text, sizeof entry.text));
            entry.bits = bits;
            entry.used = true;
        }
        std::memcpy(p, entry.text, entry.length);
        return p + entry.length;
    }

  private:
    struct Entry {
        std::uint64_t bits = 0;
        bool used = false;
        std::uint8_t length = 0;
        char text[kMaxNumberText];
    };
    std::array<Entry, 1024> entries_{};
};

// Room for a row: grows out by `room` bytes and hands back where writing starts. Call
// Finish with the end pointer to drop what was not used.
class RowSpace {
  public:
    RowSpace(std::string& out, std::size_t room) : out_(out), start_(out.size()) {
        out_.resize(start_ + room);
    }
    char* Begin() { return out_.data() + start_; }
    void Finish(const char* end) { out_.resize(static_cast<std::size_t>(end - out_.data())); }

  private:
    std::string& out_;
    std::size_t start_;
};

}  // namespace selvano
