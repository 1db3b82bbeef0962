#include "receiver/soft_keying.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace selvano {

namespace {

// The tone's level comes from this far either side, and at least this many dots: slow
// keying holds too few marks in a third of a second to tell the level from the noise.
constexpr double kLevelSeconds = 0.35;
constexpr double kLevelUnits = 6;
constexpr std::size_t kLevelEvery = 8;  // steps between two level estimates
// The tone's level: this share of the steps around lie below it. Key-down takes about 45 %
// of a frame's time.
constexpr double kLevelQuantile = 0.85;

}  // namespace

float LogBesselI0(float x) {
    if (x < 3.75F) {
        const float t = x * x / 4;
        return std::log1p(t * (1 + t * (0.25F + t * (1.0F / 36 + t * (1.0F / 576)))));
    }
    return x - 0.5F * std::log(2 * std::numbers::pi_v<float> * x) +
           std::log1p(1 / (8 * x) + 9 / (128 * x * x));
}

SoftKeying::SoftKeying(double unit_steps)
    : average_(std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(unit_steps / 2)))),
      reach_(static_cast<std::size_t>(
          std::max(kLevelSeconds / kStepSeconds, kLevelUnits * unit_steps))),
      context_(reach_ + average_) {}

float SoftKeying::Power(std::span<const KeyingStep> steps, std::size_t k) const {
    std::complex<float> sum{};
    const std::size_t first = k >= average_ / 2 ? k - average_ / 2 : 0;
    const std::size_t last = std::min(first + average_, steps.size());
    for (std::size_t j = first; j < last; ++j) {
        sum += steps[j].amplitude;
    }
    return std::norm(sum / static_cast<float>(average_));
}

void SoftKeying::Compute(std::span<const KeyingStep> steps, std::size_t from, std::size_t to,
                         std::vector<float>& llr) {
    const std::size_t reach = reach_;
    const float looks = static_cast<float>(average_);
    // Power over the floor of every step the levels look at, once.
    const std::size_t first = from >= reach ? from - reach : 0;
    const std::size_t last = std::min(to + reach, steps.size());
    powers_.resize(last - first);
    for (std::size_t j = first; j < last; ++j) {
        powers_[j - first] = Power(steps, j);
    }
    float level = 0;
    for (std::size_t k = from; k < to; ++k) {
        const float floor = steps[k].noise / looks;
        if ((k - from) % kLevelEvery == 0) {
            const std::size_t low = std::max(first, k >= reach ? k - reach : 0);
            const std::size_t high = std::min(k + reach, last);
            excess_.clear();
            for (std::size_t j = low; j < high; j += 2) {
                excess_.push_back(powers_[j - first] - steps[j].noise / looks);
            }
            const auto at =
                excess_.begin() +
                static_cast<std::ptrdiff_t>(kLevelQuantile * static_cast<double>(excess_.size()));
            std::nth_element(excess_.begin(), at, excess_.end());
            // Never below the floor itself: on noise alone the estimate stays modest.
            level = std::max(*at, 0.5F * floor);
        }
        if (!(floor > 0)) {
            // Digital silence before any noise was heard: nothing to weigh the step against,
            // and nothing keyed either.
            llr.push_back(0);
            continue;
        }
        const float power = powers_[k - first];
        const float ratio = level / floor;
        const float evidence = LogBesselI0(2 * std::sqrt(level * power) / floor) - ratio;
        llr.push_back(evidence / looks);
    }
}

}  // namespace selvano
