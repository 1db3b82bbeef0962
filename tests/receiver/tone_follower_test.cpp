#include "receiver/tone_follower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "receiver/synth/beacon_synth.h"

namespace selvano {
namespace {

constexpr double kRate = 8000;

// The beacon at 700 Hz from the start, and from 10 s on a station 6 dB louder keying
// beside it, 150 Hz higher.
std::vector<float> BeaconThenLouderStation() {
    PassSettings beacon;
    beacon.sample_rate = kRate;
    beacon.frames = 2;
    beacon.tone_hz = 700;
    beacon.snr_db = 10;
    beacon.seed = 3;
    std::vector<float> samples = SynthesizePass(beacon).samples;
    PassSettings louder = beacon;
    louder.tone_hz = 850;
    louder.snr_db = 60;  // its noise is negligible beside the beacon's
    louder.lead_s = 10;
    louder.seed = 4;
    const std::vector<float> other = SynthesizePass(louder).samples;
    for (std::size_t i = 0; i < std::min(samples.size(), other.size()); ++i) {
        samples[i] += 2 * other[i];
    }
    return samples;
}

// The tones a follower has every half second from 12 s on, when both signals are keying.
std::vector<double> TonesWhileBothKey(ToneFollower& follower, const std::vector<float>& samples,
                                      double avoided_hz = 0) {
    follower.Avoid(avoided_hz);
    std::vector<double> tones;
    std::vector<KeyingStep> steps;
    const auto block = static_cast<std::size_t>(kRate / 2);
    for (std::size_t at = 0; at + block <= samples.size(); at += block) {
        follower.Process(std::span<const float>(samples).subspan(at, block), steps);
        if (static_cast<double>(at) / kRate >= 12) {
            tones.push_back(follower.ToneHz());
        }
    }
    return tones;
}

TEST(ToneFollower, HoldsTheToneItFollowsWhenALouderStationKeysBesideIt) {
    const std::vector<float> samples = BeaconThenLouderStation();
    ToneFollower follower(kRate);
    const std::vector<double> tones = TonesWhileBothKey(follower, samples);
    ASSERT_FALSE(tones.empty());
    for (double tone : tones) {
        EXPECT_NEAR(tone, 700, 10);
    }
}

TEST(ToneFollower, AFollowerAvoidingAToneFollowsTheOtherStation) {
    const std::vector<float> samples = BeaconThenLouderStation();
    ToneFollower follower(kRate);
    const std::vector<double> tones = TonesWhileBothKey(follower, samples, 700);
    ASSERT_FALSE(tones.empty());
    // It has found the other station within the averaging time of its spectra.
    EXPECT_NEAR(tones.back(), 850, 10);
    for (double tone : tones) {
        EXPECT_GT(std::abs(tone - 700), 50);
    }
}

}  // namespace
}  // namespace selvano
