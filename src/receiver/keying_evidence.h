// The evidence for key-down over any stretch of time, as sums of per-step log-likelihood
// ratios, and the score of a Morse character placed on it: the log-likelihood ratio of
// "this character was keyed here" against "nothing was keyed here".
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

#include "receiver/morse_code.h"

namespace selvano {

class KeyingEvidence {
  public:
    // sums[k]: the sum of the ratios of steps before origin + k; the steps before origin
    // are no longer held and count as their first one.
    explicit KeyingEvidence(std::span<const double> sums, double origin = 0)
        : sums_(sums), origin_(origin) {}

    // The end of the steps covered.
    double Length() const { return origin_ + static_cast<double>(sums_.size() - 1); }

    // Sum over the steps in [from, to), positions rounded to whole steps.
    double Sum(double from, double to) const { return At(to) - At(from); }

    // The character keyed from `start` with a dot of `unit` steps.
    double Score(const MorseShape& shape, double start, double unit) const {
        double score = 0;
        for (int m = 0; m < shape.mark_count; ++m) {
            const MorseMark& mark = shape.marks[static_cast<std::size_t>(m)];
            score += Sum(start + mark.start * unit, start + mark.end * unit);
        }
        return score;
    }

    // Score with the marks cut to [from, to): what lies outside counts for nothing.
    double ScoreWithin(const MorseShape& shape, double start, double unit, double from,
                       double to) const {
        double score = 0;
        for (int m = 0; m < shape.mark_count; ++m) {
            const MorseMark& mark = shape.marks[static_cast<std::size_t>(m)];
            const double a = std::max(from, start + mark.start * unit);
            const double b = std::min(to, start + mark.end * unit);
            if (a < b) {
                score += Sum(a, b);
            }
        }
        return score;
    }

  private:
    double At(double position) const {
        const double last = static_cast<double>(sums_.size() - 1);
        const double held = position - origin_;
        const double clamped = held < 0 ? 0 : (held > last ? last : held);
        return sums_[static_cast<std::size_t>(clamped + 0.5)];  // clamped is never negative
    }

    std::span<const double> sums_;
    double origin_;
};

}  // namespace selvano
