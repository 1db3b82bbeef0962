/*
 * Maps the per-character confidences of a received line onto the normalised frame line and uses
 * them to mark fields that were heard unsurely. FrameLineConfidence drops the confidences of
 * spaces, just as normalising drops the spaces, and its result is the input that
 * MarkHeardUncertainly expects. MarkHeardUncertainly leaves fields that are already suspect alone,
 * so it belongs after the decode has set NotADigit.
 */
#include "decoder/heard_uncertainty.h"

#include <algorithm>

namespace selvano {

std::optional<std::vector<float>> FrameLineConfidence(std::string_view line,
                                                      std::span<const float> confidence) {
    if (line.size() != confidence.size()) {
        return std::nullopt;
    }
    std::vector<float> normalised;
    normalised.reserve(kFrameLineLength);
    for (std::size_t i = 0; i < line.size(); ++i) {
        // At 0x80 or above a byte may be part of a multi-byte character, so one confidence per
        // byte would no longer mean one per character.
        if (static_cast<unsigned char>(line[i]) >= 0x80) {
            return std::nullopt;  // a byte is no longer a character
        }
        if (line[i] != ' ') {
            normalised.push_back(confidence[i]);
        }
    }
    // Without spaces, the line must be exactly one frame line long.
    if (normalised.size() != static_cast<std::size_t>(kFrameLineLength)) {
        return std::nullopt;
    }
    return normalised;
}

void MarkHeardUncertainly(FrameRecord& record, std::span<const float> confidence) {
    if (confidence.size() != static_cast<std::size_t>(kFrameLineLength)) {
        return;
    }
    for (const FrameField& field : kFrameFields) {
        if (record.suspect.Test(field.slot)) {
            continue;
        }
        const auto characters = confidence.subspan(static_cast<std::size_t>(field.first - 1),
                                                   static_cast<std::size_t>(field.length));
        // The least sure character decides for the whole field.
        const float lowest = *std::min_element(characters.begin(), characters.end());
        if (lowest < kUncertainConfidence) {
            record.suspect.MarkHeardUncertainly(field.slot, lowest);
        }
    }
}

}  // namespace selvano
