#include "receiver/keying_speed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "receiver/morse_code.h"
#include "receiver/synth/beacon_synth.h"

namespace selvano {
namespace {

constexpr double kStepSeconds = 0.004;

// Key-down evidence of frame lines keyed with a dot of unit steps: +1 where the key is
// down, -1 where it is up. Every mark loses a random part of a dot, up to edge_cut, at each
// edge, as where a fading tone sinks under the noise; each element and gap runs up to
// jitter long or short.
std::vector<float> KeyedEvidence(double unit, double edge_cut, double jitter) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> share(0, 1);
    std::vector<std::pair<double, double>> marks;
    double at = 10 * unit;
    const auto spread = [&](double units) {
        return units * unit * (1 + jitter * (2 * share(random) - 1));
    };
    for (const std::string& line : MakeFrameLines(4, "SEL", 3)) {
        for (char c : line) {
            const MorseShape shape = MorseShapeOf(c);
            for (int m = 0; m < shape.mark_count; ++m) {
                const MorseMark& mark = shape.marks[static_cast<std::size_t>(m)];
                const double length = spread(mark.end - mark.start);
                marks.emplace_back(at, at + length);
                at += length + spread(1);
            }
            at += spread(kCharacterGapUnits - 1);
        }
        at += spread(kWordGapUnits - kCharacterGapUnits);
    }
    std::vector<float> llr(static_cast<std::size_t>(at + 10 * unit), -1.0F);
    for (const auto& [start, end] : marks) {
        const double from = start + edge_cut * unit * share(random);
        const double to = end - edge_cut * unit * share(random);
        for (auto k = static_cast<std::size_t>(std::ceil(from)); static_cast<double>(k) < to; ++k) {
            llr[k] = 1;
        }
    }
    return llr;
}

// A dot length a few per cent off loses whole passes: the marks' lengths alone were read
// 6 to 9 per cent off where fading cut the marks short.
TEST(KeyingSpeed, FindsTheDotLengthWithinAPerCentThoughMarksAreCutShort) {
    struct Case {
        const char* name;
        double wpm;
        double edge_cut;
        double jitter;
        double tolerance;  // share of the dot length
    };
    // Jitter blurs the rhythm: the frames the header is learned from measure the dot
    // closely afterwards, as long as it starts within a few per cent.
    for (const Case& c : {Case{"clean keying, 20 WPM", 20, 0, 0, 0.01},
                          Case{"marks cut by fading, 20 WPM", 20, 0.25, 0, 0.01},
                          Case{"marks cut by fading, 40 WPM", 40, 0.25, 0, 0.01},
                          Case{"marks cut by fading, a fifth of jitter", 20, 0.25, 0.2, 0.03}}) {
        SCOPED_TRACE(c.name);
        const double unit = 1.2 / c.wpm / kStepSeconds;
        const std::optional<KeyingSpeed> speed =
            EstimateKeyingSpeed(KeyedEvidence(unit, c.edge_cut, c.jitter), kStepSeconds);
        ASSERT_TRUE(speed.has_value());
        EXPECT_NEAR(speed->unit_steps / unit, 1, c.tolerance);
    }
}

TEST(KeyingSpeed, NoiseAloneHasNoSpeed) {
    std::mt19937_64 random(9);
    std::normal_distribution<float> noise(-0.5F, 1);
    std::vector<float> llr(15000);
    for (float& ratio : llr) {
        ratio = noise(random);
    }
    EXPECT_FALSE(EstimateKeyingSpeed(llr, kStepSeconds).has_value());
}

}  // namespace
}  // namespace selvano
