// The keying speed, found from the signal: the beacon keys at one steady speed, so the
// lengths of its marks cluster at one dot and three dots. The dot length that best
// explains the lengths of the marks heard is the speed, closely placed by the rhythm of
// their middles, which lie whole dots apart.
#pragma once

#include <optional>
#include <span>

namespace selvano {

inline constexpr double kSlowestWpm = 10;
inline constexpr double kFastestWpm = 40;

struct KeyingSpeed {
    double unit_steps;  // dot length
    double fit;         // share of the marks heard that are a dot or a dash of it, 0 to 1
};

// The dot length in steps of step_seconds, from the log-likelihood ratios of key-down per
// step (see SoftKeying); nothing when too few marks were heard to tell.
std::optional<KeyingSpeed> EstimateKeyingSpeed(std::span<const float> llr, double step_seconds);

}  // namespace selvano
