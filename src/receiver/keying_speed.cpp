#include "receiver/keying_speed.h"

#include <array>
#include <cmath>
#include <numbers>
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
// Marks fitting a dot or a dash at least this well (see Fit) are taken for keying when the
// rhythm is measured; the others are mostly noise.
constexpr double kKeyedFit = 0.1;

// The lengths of marks only place the dot length within a few per cent: fading and noise
// shorten marks by more than the threshold's own shortening. The keying's rhythm places it
// more closely: every element starts a whole number of dots after the one before, so the
// middles of any two marks lie a whole number of dots apart, however their edges were cut.
// The rhythm is looked at over marks this far apart (in dots), first near, where a few per
// cent off still finds the nearest whole number, then far, where a small error has added up.
struct RhythmPass {
    double reach_units;  // the farthest two marks compared
    double search;       // share of the dot length searched either side
    double step;         // share between two dot lengths tried
};
constexpr std::array<RhythmPass, 2> kRhythmPasses{{{5, 0.1, 0.002}, {12, 0.03, 0.001}}};
// The rhythm of at least this many pairs of marks moves the estimate.
constexpr std::size_t kFewestPairs = 12;

struct Mark {
    double middle;  // steps
    double length;
};

// Calls visit with the distance between the middles of every pair of marks within reach.
template <typename Visit>
void ForEachPairWithin(const std::vector<Mark>& marks, double reach, Visit visit) {
    for (std::size_t i = 0; i < marks.size(); ++i) {
        for (std::size_t j = i + 1; j < marks.size() && marks[j].middle - marks[i].middle <= reach;
             ++j) {
            visit(marks[j].middle - marks[i].middle);
        }
    }
}

// How well the middles of marks fall on whole dots of `unit`: the sum over each pair within
// reach of the cosine of their distance, over a whole dot.
double RhythmFit(const std::vector<Mark>& marks, double unit, double reach) {
    double fit = 0;
    ForEachPairWithin(marks, reach, [&](double distance) {
        fit += std::cos(2 * std::numbers::pi * distance / unit);
    });
    return fit;
}

// How well a mark of `length` fits a dot or a dash of `unit`, 0 to 1.
double Fit(double length, double unit) {
    const double dot = (length - unit) / (0.25 * unit);
    const double dash = (length - 3 * unit) / (0.5 * unit);
    const double nearest = std::min(std::abs(dot), std::abs(dash));
    return nearest > 4 ? 0 : std::exp(-0.5 * nearest * nearest);
}

// The dot length near unit at which the middles of the marks that are a dot or a dash of
// it fall best on whole dots.
double RefineByRhythm(const std::vector<Mark>& marks, double unit) {
    std::vector<Mark> keyed;
    for (const Mark& mark : marks) {
        if (Fit(mark.length, unit) > kKeyedFit) {
            keyed.push_back(mark);
        }
    }
    for (const RhythmPass& pass : kRhythmPasses) {
        const double reach = pass.reach_units * unit;
        std::size_t pairs = 0;
        ForEachPairWithin(keyed, reach, [&](double) { ++pairs; });
        if (pairs < kFewestPairs) {
            break;
        }
        double best = unit;
        double best_fit = RhythmFit(keyed, unit, reach);
        for (double share = -pass.search; share <= pass.search; share += pass.step) {
            const double tried = unit * (1 + share);
            const double fit = RhythmFit(keyed, tried, reach);
            if (fit > best_fit) {
                best_fit = fit;
                best = tried;
            }
        }
        unit = best;
    }
    return unit;
}

}  // namespace

std::optional<KeyingSpeed> EstimateKeyingSpeed(std::span<const float> llr, double step_seconds) {
    // Marks: runs of key-down, with single-step flickers smoothed away.
    std::vector<double> marks;
    std::vector<Mark> placed;
    std::size_t run = 0;
    for (std::size_t k = 1; k + 1 < llr.size(); ++k) {
        const int votes = (llr[k - 1] > 0) + (llr[k] > 0) + (llr[k + 1] > 0);
        if (votes >= 2) {
            ++run;
        } else if (run > 0) {
            marks.push_back(static_cast<double>(run) + kThresholdShortening);
            placed.push_back({static_cast<double>(k) - static_cast<double>(run) / 2, marks.back()});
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
    return KeyingSpeed{RefineByRhythm(placed, best_unit), fit};
}

}  // namespace selvano
