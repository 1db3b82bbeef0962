// Which fields of a decoded frame may hold a wrong value, and why. The decode finds them
// once and keeps them with the frame; every view reads them from there.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

#include "decoder/frame_format.h"

namespace selvano {

enum class SuspectReason : std::uint8_t {
    None,
    // A character that the field's conversion takes as no digit: a dash heard where a
    // digit was sent turns a hexadecimal digit into a letter such as T, N or O.
    NotADigit,
    // Every character is a digit, but a receiver heard one of them so faintly or so
    // ambiguously that another character may have been sent.
    HeardUncertainly,
};

// The reason of each channel's field, by slot. A source that knows more about how a
// character was received (how sure a receiver was of it) adds a reason of its own, and
// every view that marks suspect fields shows it without change.
class SuspectFields {
  public:
    void Mark(int slot, SuspectReason reason) { reasons_[Index(slot)] = reason; }
    // HeardUncertainly, with the confidence of the field's least sure character (0..1).
    void MarkHeardUncertainly(int slot, float confidence) {
        reasons_[Index(slot)] = SuspectReason::HeardUncertainly;
        confidences_[Index(slot)] = confidence;
    }
    SuspectReason Reason(int slot) const { return reasons_[Index(slot)]; }
    // The confidence given with HeardUncertainly; meaningless for the other reasons.
    float HeardConfidence(int slot) const { return confidences_[Index(slot)]; }
    bool Test(int slot) const { return Reason(slot) != SuspectReason::None; }

    // The suspect slots as bits, slot 0 the lowest.
    std::bitset<kChannelCount> Mask() const {
        std::bitset<kChannelCount> mask;
        for (std::size_t i = 0; i < reasons_.size(); ++i) {
            mask.set(i, reasons_[i] != SuspectReason::None);
        }
        return mask;
    }

  private:
    static constexpr std::size_t Index(int slot) { return static_cast<std::size_t>(slot); }
    std::array<SuspectReason, kChannelCount> reasons_{};
    std::array<float, kChannelCount> confidences_{};
};

}  // namespace selvano
