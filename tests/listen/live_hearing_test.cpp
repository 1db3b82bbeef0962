/*
 * Tests the listening path from raw sound-card bytes to received lines. AppendMono turns
 * interleaved samples of a given kind and channel count into mono floats. InputMonitor reports a
 * peak level and a spectrum row around a chosen centre. LiveHearing takes deliveries stamped with
 * the sound card's clock, decodes them, and hands out frames with reception times plus a one-time
 * notice about bad samples. The end-to-end test synthesises a beacon pass, feeds it as stereo
 * 16-bit bytes cut at odd sizes, and compares the frames and their times with the synthesis.
 */
#include "listen/live_hearing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

#include "listen/input_monitor.h"
#include "listen/sound_samples.h"
#include "receiver/synth/beacon_synth.h"

namespace selvano {
namespace {

// Copies the values' bytes as they sit in memory, which is how a sound card delivers samples in
// this machine's byte order.
template <typename T>
std::vector<std::byte> BytesOf(const std::vector<T>& values) {
    std::vector<std::byte> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

TEST(SoundSamples, EveryKindAndChannelCountGivesTheMeanAtFullScaleOne) {
    struct Case {
        SampleLayout layout;
        std::vector<std::byte> bytes;
        std::vector<float> mono;
    };
    // Full scale maps to one. For 16-bit, 16384 of 32768 is 0.5; 8-bit is unsigned and centred on
    // 128, so 192 gives 0.5; 1<<30 of 1<<31 is 0.5. Channels are averaged, so (16384 + 0) / 2 /
    // 32768 gives 0.25, and the float pair (0.5 + 1) / 2 gives 0.75.
    const Case cases[] = {
        {{SampleKind::Int16, 1}, BytesOf<std::int16_t>({16384, -32768}), {0.5F, -1.0F}},
        {{SampleKind::Int16, 2}, BytesOf<std::int16_t>({16384, 0, -8192, -8192}), {0.25F, -0.25F}},
        {{SampleKind::UInt8, 1}, BytesOf<std::uint8_t>({192, 0}), {0.5F, -1.0F}},
        {{SampleKind::Int32, 1}, BytesOf<std::int32_t>({1 << 30}), {0.5F}},
        {{SampleKind::Float, 2}, BytesOf<float>({0.5F, 1.0F}), {0.75F}},
    };
    for (const Case& c : cases) {
        std::vector<float> mono;
        // The return value is the number of bytes consumed, so a buffer made only of whole frames
        // is consumed entirely.
        EXPECT_EQ(AppendMono(c.bytes, c.layout, mono), c.bytes.size());
        EXPECT_EQ(mono, c.mono);
    }
}

TEST(SoundSamples, APartialFrameIsLeftForTheNextDelivery) {
    const std::vector<std::byte> bytes = BytesOf<std::int16_t>({100, 200, 300});
    std::vector<float> mono;
    // Two channels: one whole frame and half of the next.
    EXPECT_EQ(AppendMono(bytes, {SampleKind::Int16, 2}, mono), 4U);
    // The third value, 300, is the first half of a frame: its 2 bytes stay unconsumed and it adds
    // no mono sample.
    EXPECT_EQ(mono.size(), 1U);
}

// Sample i is amplitude times sin(2 pi hz i / rate), and the count is rate times seconds
// truncated: 4000 samples for half a second at 8000 Hz.
std::vector<float> Sine(double hz, double amplitude, double rate, double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    }
    return samples;
}

TEST(InputMonitor, LevelReadsTheLoudestSliceInDecibelsOfFullScale) {
    InputMonitor monitor(8000);
    // Before anything has been pushed, the level reads as the floor of -120 dB.
    EXPECT_EQ(monitor.TakeLevel(), -120);
    monitor.Push(Sine(700, 0.1, 8000, 0.5));  // -20 dB
    monitor.Push(Sine(700, 0.01, 8000, 0.5));
    // The loudest slice wins over the quieter push that follows it: 20 log10(0.1) is -20.
    EXPECT_NEAR(monitor.TakeLevel(), -20, 0.1);
    monitor.Push(Sine(700, 0.01, 8000, 0.5));  // taken: starts over
    // TakeLevel resets the maximum, so only the 0.01 sine counts now: 20 log10(0.01) is -40.
    EXPECT_NEAR(monitor.TakeLevel(), -40, 0.1);
}

TEST(InputMonitor, SpectrumRowPeaksAtTheToneAroundTheCentreAsked) {
    InputMonitor monitor(11025);
    monitor.Push(Sine(830, 0.5, 11025, 1));
    const SpectrumRow row = monitor.Row(700);
    EXPECT_DOUBLE_EQ(row.low_hz, 700 - InputMonitor::kSpanHz);
    EXPECT_DOUBLE_EQ(row.high_hz, 700 + InputMonitor::kSpanHz);
    ASSERT_EQ(row.power.size(), InputMonitor::kRowValues);
    const auto peak = std::max_element(row.power.begin(), row.power.end()) - row.power.begin();
    // The peak's index is mapped linearly onto the row's span: index 0 is low_hz and index
    // kRowValues - 1 is high_hz.
    const double peak_hz = row.low_hz + (row.high_hz - row.low_hz) * static_cast<double>(peak) /
                                            static_cast<double>(InputMonitor::kRowValues - 1);
    EXPECT_NEAR(peak_hz, 830, 5);
    // Amplitude 0.5: -6 dB, less what the window loses off a bin's centre.
    EXPECT_NEAR(row.power[static_cast<std::size_t>(peak)], -6, 2);
    // The row's low edge lies far from 830 Hz, so its power must sit well below the tone's.
    EXPECT_LT(row.power.front(), -60);
}

TEST(LiveHearing, StereoDeliveriesCutMidFrameGiveTheFramesStampedWithWhenTheyEnded) {
    PassSettings settings;
    settings.frames = 8;
    settings.wpm = 25;
    settings.sample_rate = 11025;
    const SynthesizedPass pass = SynthesizePass(settings);
    std::vector<std::int16_t> stereo;
    for (float sample : pass.samples) {
        // Each sample is scaled by 8000, rounded to 16 bits and written twice, left and right, so
        // one frame takes 4 bytes.
        const auto value = static_cast<std::int16_t>(std::lround(sample * 8000));
        stereo.push_back(value);
        stereo.push_back(value);
    }
    const std::vector<std::byte> bytes = BytesOf(stereo);

    LiveHearing hearing(settings.sample_rate, {SampleKind::Int16, 2});
    const ReceptionTime start{std::chrono::hours(24 * 365 * 56)};
    constexpr std::size_t kDelivery = 883;  // odd: frames of samples are cut
    std::vector<HeardLine> lines;
    for (std::size_t at = 0; at < bytes.size(); at += kDelivery) {
        const std::size_t count = std::min(kDelivery, bytes.size() - at);
        // The sound card's clock: the last byte delivered was recorded at now.
        const auto now = start + std::chrono::milliseconds(std::llround(
                                     static_cast<double>((at + count) / 4) * 1000 / 11025));
        hearing.Hear(std::span(bytes).subspan(at, count), now);
        for (HeardLine& line : hearing.TakeLines()) {
            lines.push_back(std::move(line));
        }
    }
    // By the end the bytes form only whole frames, so the time heard matches the sample count over
    // the rate to within a millisecond.
    EXPECT_NEAR(hearing.HeardSeconds(), static_cast<double>(pass.samples.size()) / 11025, 1e-3);

    std::vector<std::string> frames;
    for (const HeardLine& heard : lines) {
        if (!heard.line.is_frame) {
            continue;
        }
        frames.push_back(heard.line.text);
        const auto ended =
            start + std::chrono::milliseconds(std::llround(heard.line.end_seconds * 1000));
        // Each frame's reception time must equal the start plus its end_seconds, within 2 ticks of
        // the reception clock.
        EXPECT_NEAR(static_cast<double>((heard.received - ended).count()), 0, 2);
    }
    // Without the end of the input, which a sound card never gives.
    EXPECT_EQ(frames, pass.frames);
}

// A float sound stream may carry samples that are not numbers: the receiver hears them as
// silence, and the operator is told once, not at every delivery.
TEST(LiveHearing, SamplesThatAreNotSoundAreToldOnce) {
    // Float mono at 8000 Hz: each delivery of 160 samples lasts 20 ms.
    LiveHearing hearing(8000, {SampleKind::Float, 1});
    const ReceptionTime now{std::chrono::hours(1)};
    std::vector<float> delivery(160, 0.01F);
    hearing.Hear(std::as_bytes(std::span(delivery)), now);
    EXPECT_EQ(hearing.TakeSampleNotice(), "");

    delivery[7] = std::numeric_limits<float>::quiet_NaN();
    delivery[9] = std::numeric_limits<float>::infinity();
    hearing.Hear(std::as_bytes(std::span(delivery)), now);
    // The NaN and the infinity are counted together in one notice; the clean delivery before them
    // produced no notice at all.
    EXPECT_EQ(hearing.TakeSampleNotice(), "2 samples not a number or infinite (heard as silence)");

    hearing.Hear(std::as_bytes(std::span(delivery)), now);
    // The same bad samples arrive again, yet no second notice is given.
    EXPECT_EQ(hearing.TakeSampleNotice(), "");
}

}  // namespace
}  // namespace selvano
