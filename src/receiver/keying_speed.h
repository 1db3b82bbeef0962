// The keying speed, found from the signal: the beacon keys at one steady speed, so the
// lengths of its marks cluster at one dot and three dots. The dot length that best
// explains the lengths of the marks heard is the speed.
#pragma once

#include <optional>
#include <span>

namespace selvano {

inline constexpr double kSlowestWpm = 10;
inline constexpr double kFastestWpm = 35;
// The first look at the keying averages over half this many steps (20 ms, short enough
// for a dot at the fastest speed).
inline constexpr double kSpeedProbeUnitSteps = 10;

// The dot length in steps of step_seconds, from the log-likelihood ratios of key-down per
// step (see SoftKeying); nothing when too few marks were heard to tell.
std::optional<double> EstimateUnitSteps(std::span<const float> llr, double step_seconds);

}  // namespace selvano
