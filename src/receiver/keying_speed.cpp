#include "receiver/keying_speed.h"

#include <cmath>
#include <vector>

namespace selvano {

namespace {

constexpr std::size_t kFewestMarks = 40;
// Deciding key-down where the evidence turns positive cuts about this many steps off a
// mark; measured on synthesized keying at 12 to 30 WPM.
constexpr double kThresholdShortening = 0.8;
// Noise alone makes marks of every length; keying puts this share of them on the comb.
constexpr double kLeastFit = 0.5;
constexpr double kRangeMargin = 1.1;

// How well a mark of `length` fits a dot or a dash of `unit`, 0 to 1.
double Fit(double length, double unit) {
    const double dot = (length - unit) / (0.25 * unit);
    const double dash = (length - 3 * unit) / (0.5 * unit);
    const double nearest = std::min(std::abs(dot), std::abs(dash));
    return nearest > 4 ? 0 : std::exp(-0.5 * nearest * nearest);
}

}  // namespace

std::optional<KeyingSpeed> EstimateKeyingSpeed(std::span<const float> llr, double step_seconds) {
    // Marks: runs of key-down, with single-step flickers smoothed away.
    std::vector<double> marks;
    std::size_t run = 0;
    for (std::size_t k = 1; k + 1 < llr.size(); ++k) {
        const int votes = (llr[k - 1] > 0) + (llr[k] > 0) + (llr[k + 1] > 0);
        if (votes >= 2) {
            ++run;
        } else if (run > 0) {
            marks.push_back(static_cast<double>(run) + kThresholdShortening);
            run = 0;
        }
    }
    if (marks.size() < kFewestMarks) {
        return std::nullopt;
    }
    // The comb is tried a little beyond the speeds a beacon keys at, so that one keyed at
    // either end of them is not mistaken for noise pressing against the range.
    const double shortest = 1.2 / kFastestWpm / step_seconds / kRangeMargin;
    const double longest = 1.2 / kSlowestWpm / step_seconds * kRangeMargin;
    double best_unit = 0;
    double best_fit = -1;
    for (double unit = shortest; unit <= longest; unit *= 1.01) {
        double fit = 0;
        for (double mark : marks) {
            fit += Fit(mark, unit);
        }
        if (fit > best_fit) {
            best_fit = fit;
            best_unit = unit;
        }
    }
    // A best fit at either end of the range is noise pressing against it, not keying.
    const double fit = best_fit / static_cast<double>(marks.size());
    if (fit < kLeastFit || best_unit < shortest * 1.01 || best_unit * 1.01 > longest) {
        return std::nullopt;
    }
    return KeyingSpeed{best_unit, fit};
}

}  // namespace selvano
