#include "receiver/receiver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "receiver/synth/beacon_synth.h"

namespace selvano {
namespace {

// Feeds samples in blocks of an odd size, as a sound card or a file reader would.
std::vector<ReceivedLine> Receive(const std::vector<float>& samples, double rate) {
    Receiver receiver(rate);
    constexpr std::size_t kBlock = 3001;
    for (std::size_t at = 0; at < samples.size(); at += kBlock) {
        receiver.Push(
            std::span<const float>(samples).subspan(at, std::min(kBlock, samples.size() - at)));
    }
    receiver.Finish();
    return receiver.TakeLines();
}

std::vector<std::string> FrameTexts(const std::vector<ReceivedLine>& lines) {
    std::vector<std::string> frames;
    for (const ReceivedLine& line : lines) {
        if (line.is_frame) {
            frames.push_back(line.text);
        }
    }
    return frames;
}

TEST(Receiver, CleanPassDecodesExactlyWithTheCallSignAsText) {
    PassSettings settings;
    settings.frames = 4;
    settings.call_sign_every = 2;
    settings.sample_rate = 11025;
    const SynthesizedPass pass = SynthesizePass(settings);
    const std::vector<ReceivedLine> lines = Receive(pass.samples, settings.sample_rate);

    EXPECT_EQ(FrameTexts(lines), pass.frames);
    const auto call_sign = std::find_if(lines.begin(), lines.end(), [](const ReceivedLine& line) {
        return line.text == "HK DE SELVANO2";
    });
    ASSERT_NE(call_sign, lines.end());
    EXPECT_FALSE(call_sign->is_frame);
    for (const ReceivedLine& line : lines) {
        EXPECT_EQ(line.confidence.size(), line.text.size());
        EXPECT_LT(line.start_seconds, line.end_seconds);
    }
    // The first frame starts after the lead-in of one second.
    EXPECT_NEAR(lines.front().start_seconds, settings.lead_s, 0.05);
    EXPECT_GT(lines.front().LowestConfidence(), 0.9F);
}

TEST(Receiver, NoisyDriftingPassStartingMidFrameDecodesExactly) {
    PassSettings settings;
    settings.frames = 5;
    settings.snr_db = 0;
    settings.tone_hz = 1100;
    settings.wpm = 24;
    settings.start_mid_frame = true;
    settings.frame_gap_s = 2;
    settings.impairments.drift_hz = 60;
    settings.seed = 5;
    const SynthesizedPass pass = SynthesizePass(settings);
    const std::vector<ReceivedLine> lines = Receive(pass.samples, settings.sample_rate);
    EXPECT_EQ(FrameTexts(lines), pass.frames);
}

TEST(Receiver, NoiseAloneGivesNoFrame) {
    PassSettings settings;
    settings.seed = 11;
    const std::vector<float> noise = SynthesizeNoise(180, settings);
    EXPECT_TRUE(FrameTexts(Receive(noise, settings.sample_rate)).empty());
}

}  // namespace
}  // namespace selvano
