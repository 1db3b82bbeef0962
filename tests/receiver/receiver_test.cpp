#include "receiver/receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string_view>

#include "decoder/heard_uncertainty.h"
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

// Pushes 20 ms blocks, as a sound card delivers them, and notes for every line how much
// audio had been pushed when it came out.
struct TimedLine {
    ReceivedLine line;
    double out_seconds;
};

std::vector<TimedLine> ReceiveLive(const std::vector<float>& samples, double rate,
                                   std::string_view expected_header = {}) {
    Receiver receiver(rate, Latency::Live, expected_header);
    const auto block = static_cast<std::size_t>(rate * 0.02);
    std::vector<TimedLine> out;
    for (std::size_t at = 0; at < samples.size(); at += block) {
        const std::size_t count = std::min(block, samples.size() - at);
        receiver.Push(std::span<const float>(samples).subspan(at, count));
        for (ReceivedLine& line : receiver.TakeLines()) {
            out.push_back({std::move(line), static_cast<double>(at + count) / rate});
        }
    }
    return out;
}

// Within a second of the key-up on the air, less what a sound card's buffers take.
constexpr double kLatestSeconds = 0.8;

// The frames among lines, those that came out at most latest_seconds after they ended.
std::vector<std::string> FrameTexts(const std::vector<TimedLine>& lines,
                                    double latest_seconds = std::numeric_limits<double>::max()) {
    std::vector<ReceivedLine> in_time;
    for (const TimedLine& timed : lines) {
        if (timed.out_seconds - timed.line.end_seconds <= latest_seconds) {
            in_time.push_back(timed.line);
        }
    }
    return FrameTexts(in_time);
}

TEST(Receiver, AFrameWithAStrayDotJustAheadOfItIsFoundBehindTheDot) {
    PassSettings settings;
    settings.frames = 6;
    settings.stray_dot_every = 2;
    settings.sample_rate = 11025;
    const SynthesizedPass pass = SynthesizePass(settings);
    EXPECT_EQ(FrameTexts(Receive(pass.samples, settings.sample_rate)), pass.frames);
    // Listening, the last frame's word space is never followed by the end of the input.
    EXPECT_EQ(FrameTexts(ReceiveLive(pass.samples, settings.sample_rate)), pass.frames);
}

TEST(Receiver, NoiseAloneGivesNoFrameInEitherLatency) {
    PassSettings settings;
    settings.seed = 11;
    const std::vector<float> noise = SynthesizeNoise(180, settings);
    EXPECT_TRUE(FrameTexts(Receive(noise, settings.sample_rate)).empty());
    EXPECT_TRUE(FrameTexts(ReceiveLive(noise, settings.sample_rate)).empty());
}

TEST(Receiver, EveryFrameComesOutWithinASecondOfItsLastKeyUp) {
    struct Case {
        double wpm;
        int call_sign_every;
        double frame_gap_s;
        double snr_db;
        std::uint64_t seed = 1;
        double sample_rate = 8000;
        double lead_s = 3;
    };
    // 35 WPM is the fastest speed the receiver is made for: keyed at the edge of the range.
    for (const Case& c : {Case{20, 2, 0, 10}, Case{18, 0, 3, 0}, Case{25, 3, 1, 5},
                          Case{35, 0, 0, 10, 900, 11025, 2}}) {
        SCOPED_TRACE(c.wpm);
        PassSettings settings;
        settings.frames = 7;
        settings.wpm = c.wpm;
        settings.call_sign_every = c.call_sign_every;
        settings.frame_gap_s = c.frame_gap_s;
        settings.snr_db = c.snr_db;
        settings.lead_s = c.lead_s;
        settings.sample_rate = c.sample_rate;
        settings.seed = c.seed;
        const SynthesizedPass pass = SynthesizePass(settings);
        const std::vector<TimedLine> lines = ReceiveLive(pass.samples, settings.sample_rate);

        // Every frame comes out while the audio goes on, without the end of the input...
        EXPECT_EQ(FrameTexts(lines), pass.frames);
        // ...as it ends, the first ones too, before the header is learned from them.
        EXPECT_EQ(FrameTexts(lines, kLatestSeconds), pass.frames);
    }
}

TEST(Receiver, AHeaderRememberedFromEarlierPassesLetsTheFirstFramesOutAtOnce) {
    // Fading and a pass that starts inside a frame: without a header to expect, the first
    // frames here wait until it is learned from them.
    PassSettings settings;
    settings.sample_rate = 11025;
    settings.wpm = 25;
    settings.frames = 10;
    settings.lead_s = 2;
    settings.call_sign_every = 5;
    settings.seed = 902;
    settings.start_mid_frame = true;
    settings.impairments = {.drift_hz = 100, .qsb_depth_db = 12, .qsb_hz = 0.1, .jitter = 0.1};
    const SynthesizedPass pass = SynthesizePass(settings);
    struct Case {
        std::string_view expected;
        std::size_t first_on_time;  // frames of the pass before it wait for the header
    };
    // A wrong one (the beacon's header changed) is given up once words long enough for a
    // frame show it wrong, and the header is learned from the pass: no frame is lost.
    for (const Case& c : {Case{"SEL", 0}, Case{"XYZ", 5}, Case{"", 5}}) {
        SCOPED_TRACE(c.expected);
        const std::vector<TimedLine> lines =
            ReceiveLive(pass.samples, settings.sample_rate, c.expected);
        EXPECT_EQ(FrameTexts(lines), pass.frames);
        const std::vector<std::string> expected(
            pass.frames.begin() + static_cast<std::ptrdiff_t>(c.first_on_time), pass.frames.end());
        EXPECT_EQ(FrameTexts(lines, kLatestSeconds), expected);
    }
}

// A header learned from the first frames of a pass (here keyed with a U where the later
// ones key S, as noise can make three frames sound) is what the later frames are searched
// with, so the search hears it in them for certain: their header is weighed against what
// their own keying sounds like, and a frame that comes out with the wrong one is marked
// there.
TEST(Receiver, AFrameCarryingAHeaderItsKeyingDoesNotSoundLikeIsMarked) {
    std::vector<float> samples;
    std::vector<std::string> sent;
    for (int n = 0; n < 6; ++n) {
        PassSettings settings;
        settings.frames = 1;
        settings.sample_rate = 8000;
        settings.snr_db = 0;
        settings.header = n < 3 ? "UEL" : "SEL";
        settings.seed = 41 + static_cast<std::uint64_t>(n);
        const SynthesizedPass pass = SynthesizePass(settings);
        samples.insert(samples.end(), pass.samples.begin(), pass.samples.end());
        sent.insert(sent.end(), pass.frames.begin(), pass.frames.end());
    }
    Receiver receiver(8000);
    receiver.Push(samples);
    receiver.Finish();
    int wrong = 0;
    for (const ReceivedLine& line : receiver.TakeLines()) {
        if (line.is_frame && std::find(sent.begin(), sent.end(), line.text) == sent.end()) {
            ++wrong;
            EXPECT_LT(line.confidence.front(), 0.5F) << line.text;
        }
    }
    EXPECT_GT(wrong, 0);
}

// The short clean pass of these tests, at 4 kHz: cheap to hear after minutes of silence.
SynthesizedPass QuickPass(std::uint64_t seed) {
    PassSettings settings;
    settings.frames = 3;
    settings.wpm = 25;
    settings.sample_rate = 4000;
    settings.seed = seed;
    return SynthesizePass(settings);
}

std::vector<float> Zeros(double seconds) {
    return std::vector<float>(static_cast<std::size_t>(seconds * 4000), 0.0F);
}

std::vector<float> Joined(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> all;
    for (const std::vector<float>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(Receiver, DigitalSilenceCostsOnlyTheSilentTime) {
    // An idle sound input, a muted receiver or squelch sends exact zeros: before the pass,
    // and between two passes.
    const SynthesizedPass first = QuickPass(1);
    const SynthesizedPass second = QuickPass(2);
    std::vector<std::string> both = first.frames;
    both.insert(both.end(), second.frames.begin(), second.frames.end());
    for (const double before : {1.5, 200.0}) {
        SCOPED_TRACE(before);
        const std::vector<float> samples =
            Joined({Zeros(before), first.samples, Zeros(200), second.samples});
        const std::vector<ReceivedLine> lines = Receive(samples, 4000);
        EXPECT_EQ(FrameTexts(lines), both);
        const auto frame = std::find_if(lines.begin(), lines.end(),
                                        [](const ReceivedLine& line) { return line.is_frame; });
        ASSERT_NE(frame, lines.end());
        EXPECT_NEAR(frame->start_seconds, before + 1, 0.05);  // after the lead-in of noise
        EXPECT_EQ(FrameTexts(ReceiveLive(samples, 4000)), both);
    }
}

TEST(Receiver, NonFiniteAndHugeSamplesAreLeftOutAndCounted) {
    const SynthesizedPass pass = QuickPass(3);
    struct Case {
        const char* name;
        float value;
        std::uint64_t non_finite;
        std::uint64_t clipped;
    };
    const Case cases[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 5, 0},
        {"infinity", -std::numeric_limits<float>::infinity(), 5, 0},
        {"the largest float", std::numeric_limits<float>::max(), 0, 5},
        {"1e6", 1e6F, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> samples = pass.samples;
        // In the lead-in, inside the first frame and between frames.
        for (const double at : {0.5, 2.0, 2.01, 9.0, 20.0}) {
            samples[static_cast<std::size_t>(at * 4000)] = c.value;
        }
        Receiver receiver(4000);
        receiver.Push(samples);
        receiver.Finish();
        EXPECT_EQ(FrameTexts(receiver.TakeLines()), pass.frames);
        EXPECT_EQ(receiver.NonFiniteSamples(), c.non_finite);
        EXPECT_EQ(receiver.ClippedSamples(), c.clipped);
    }
}

TEST(Receiver, SampleRatesTooLowForTheToneOrAbsurdlyHighAreRefused) {
    struct Case {
        double rate;
        bool hearable;
    };
    const Case cases[] = {
        {1, false},
        {16, false},
        {19, false},
        {40, false},
        {1000, false},
        {3999, false},
        {4000, true},
        {8000, true},
        {768000, true},
        {4000000, false},
        {2147483648.0, false},
        {0, false},
        {-8000, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(SampleRateProblem(c.rate).empty(), c.hearable) << SampleRateProblem(c.rate);
        // Even given such a rate, the receiver hears nothing rather than failing.
        Receiver receiver(c.rate);
        receiver.Push(std::vector<float>(4096, 0.25F));
        receiver.Finish();
        if (!c.hearable) {
            EXPECT_TRUE(receiver.TakeLines().empty());
        }
    }
    EXPECT_NE(SampleRateProblem(16).find("too low"), std::string::npos);
    EXPECT_NE(SampleRateProblem(4000000).find("too high"), std::string::npos);
}

TEST(Receiver, HearsAPassAtAnyRateFromTheLowestUp) {
    // Tones from the bottom of the band to its top (an SSB receiver tuned a little off puts
    // the tone anywhere in it), at rates from the lowest heard up.
    struct Case {
        double rate;
        double tone_hz;
    };
    for (const Case c : {Case{4000, 1450}, Case{6000, 250}, Case{8000, 700}, Case{8000, 2200},
                         Case{11025, 100}, Case{22050, 300}, Case{22050, 2950}, Case{48000, 1000},
                         Case{48000, 2500}, Case{192000, 600}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, tone " << c.tone_hz << " Hz");
        PassSettings settings;
        settings.frames = 2;
        settings.wpm = 25;
        settings.sample_rate = c.rate;
        settings.tone_hz = c.tone_hz;
        const SynthesizedPass pass = SynthesizePass(settings);
        EXPECT_EQ(FrameTexts(Receive(pass.samples, c.rate)), pass.frames);
    }
}

TEST(Receiver, HoldsBoundedAudioOverALongPass) {
    PassSettings settings;
    settings.frames = 10;
    settings.wpm = 25;
    settings.frame_gap_s = 40;
    settings.call_sign_every = 4;
    settings.sample_rate = 4000;
    const SynthesizedPass pass = SynthesizePass(settings);
    const double seconds = static_cast<double>(pass.samples.size()) / settings.sample_rate;
    ASSERT_GT(seconds, 500);

    Receiver receiver(settings.sample_rate, Latency::Live);
    std::size_t most_held = 0;
    std::vector<std::string> frames;
    constexpr std::size_t kBlock = 4000;
    for (std::size_t at = 0; at < pass.samples.size(); at += kBlock) {
        receiver.Push(std::span<const float>(pass.samples)
                          .subspan(at, std::min(kBlock, pass.samples.size() - at)));
        most_held = std::max(most_held, receiver.HeldSteps());
    }
    receiver.Finish();
    for (const ReceivedLine& line : receiver.TakeLines()) {
        if (line.is_frame) {
            frames.push_back(line.text);
        }
    }
    EXPECT_EQ(frames, pass.frames);
    // About two frames' reach, never the whole pass.
    const double held_seconds = static_cast<double>(most_held) / 2 * kStepSeconds;
    EXPECT_LT(held_seconds, seconds / 3) << held_seconds << " s of " << seconds << " s";
}

// What shares the air with the beacon, or how it is keyed, costs a little SNR, never the
// pass: a steady carrier beside the tone (the tone follower once took the stronger
// carrier), keying slow enough that a third of a second holds no mark, and keying fast.
TEST(Receiver, HearsThePassBesideACarrierAndAtSlowAndFastSpeeds) {
    struct Case {
        const char* name;
        double wpm;
        double snr_db;
        double carrier_offset_hz;
    };
    for (const Case& c :
         {Case{"carrier 50 Hz above", 20, 0, 50}, Case{"carrier 100 Hz below", 20, 0, -100},
          Case{"12 WPM", 12, -4, 0}, Case{"40 WPM", 40, 0, 0}}) {
        SCOPED_TRACE(c.name);
        PassSettings settings;
        settings.frames = 3;
        settings.wpm = c.wpm;
        settings.snr_db = c.snr_db;
        settings.impairments.carrier_offset_hz = c.carrier_offset_hz;
        settings.seed = 21;
        // Time to find the tone and the speed before the first frame, as a pass gives.
        settings.lead_s = 4;
        const SynthesizedPass pass = SynthesizePass(settings);
        EXPECT_EQ(FrameTexts(Receive(pass.samples, settings.sample_rate)), pass.frames);
    }
}

// A keyer that runs each element up to a fifth long or short makes a character sound like
// another one to a search that keys it with one dot length (a 0 as a 1, a B as a D): the
// frame is still heard exactly where the SNR is ample.
TEST(Receiver, APassKeyedWithAFifthOfJitterDecodesExactly) {
    for (const std::uint64_t seed : {11, 14}) {
        SCOPED_TRACE(seed);
        PassSettings settings;
        settings.frames = 4;
        settings.snr_db = 6;
        settings.impairments.jitter = 0.2;
        settings.seed = seed;
        settings.lead_s = 4;
        const SynthesizedPass pass = SynthesizePass(settings);
        EXPECT_EQ(FrameTexts(Receive(pass.samples, settings.sample_rate)), pass.frames);
    }
}

// Receives the pass and expects every frame that is not a line sent to come out marked;
// returns how many there were, so a test can hold that its passes show any.
int WrongFramesExpectingMarks(const SynthesizedPass& pass, double rate) {
    int wrong = 0;
    for (const ReceivedLine& line : Receive(pass.samples, rate)) {
        if (line.is_frame &&
            std::find(pass.frames.begin(), pass.frames.end(), line.text) == pass.frames.end()) {
            ++wrong;
            EXPECT_LT(line.LowestConfidence(), kUncertainConfidence) << line.text;
        }
    }
    return wrong;
}

// Fading 18 dB deep puts characters of most frames into a trough where the tone is far below
// its level in the rest of the frame: one heard wrong there sounded sure against a level
// the fade had taken away, and came out unmarked.
TEST(Receiver, AFrameHeardWrongInAFadesTroughIsMarked) {
    int wrong = 0;
    for (const std::uint64_t seed : {7, 21}) {
        PassSettings settings;
        settings.sample_rate = 11025;
        settings.frames = 6;
        settings.snr_db = 0;
        settings.impairments.qsb_depth_db = 18;
        settings.impairments.qsb_hz = 0.2;
        settings.seed = seed;
        wrong += WrongFramesExpectingMarks(SynthesizePass(settings), settings.sample_rate);
    }
    EXPECT_GT(wrong, 0);
}

// Another station keying beside the beacon, at its level or louder, costs no frame, and its
// keying never comes out as one: the tone follower once took the louder signal, or went from
// one to the other.
TEST(Receiver, HearsEveryFrameBesideASecondStationEvenALouderOne) {
    struct Case {
        const char* name;
        double offset_hz;
        double louder_db;
    };
    for (const Case& c :
         {Case{"equal, 150 Hz above", 150, 0}, Case{"6 dB louder, 150 Hz below", -150, 6},
          Case{"6 dB louder, 100 Hz above", 100, 6}}) {
        SCOPED_TRACE(c.name);
        PassSettings settings;
        settings.frames = 3;
        settings.snr_db = 0;
        settings.tone_hz = 800;
        settings.impairments.neighbour_offset_hz = c.offset_hz;
        settings.impairments.neighbour_db = c.louder_db;
        settings.seed = 22;
        settings.lead_s = 4;
        const SynthesizedPass pass = SynthesizePass(settings);
        Receiver receiver(settings.sample_rate);
        receiver.Push(pass.samples);
        receiver.Finish();
        EXPECT_EQ(FrameTexts(receiver.TakeLines()), pass.frames);
        EXPECT_NEAR(receiver.ToneHz(), settings.tone_hz, 10);
    }
}

// Keyed with a fifth of jitter in every element near the SNR where frames start to be lost,
// a character can still sound like another one: such a frame must come out marked, never
// as heard surely.
TEST(Receiver, AFrameHeardWrongUnderHeavyJitterIsMarked) {
    struct Case {
        std::uint64_t seed;
        double tone_hz;
    };
    int wrong = 0;
    for (const Case c : {Case{5000, 490}, Case{5017, 878}, Case{5034, 512}}) {
        PassSettings settings;
        settings.sample_rate = 22050;
        settings.frames = 10;
        settings.call_sign_every = 5;
        settings.snr_db = -7;
        settings.tone_hz = c.tone_hz;
        settings.impairments.jitter = 0.2;
        settings.seed = c.seed;
        wrong += WrongFramesExpectingMarks(SynthesizePass(settings), settings.sample_rate);
    }
    // The passes do hold frames heard wrong, or the test would show nothing.
    EXPECT_GT(wrong, 0);
}

// Under fading, drift and jitter at once, frames come out with a single character wrong,
// those that sound surest: each comes out marked. The pass's strengths are drawn from the
// ranges a real pass shows.
TEST(Receiver, AFrameWithOneCharacterWrongUnderEveryImpairmentIsMarked) {
    std::mt19937_64 random(1);
    const auto between = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    PassSettings settings;
    settings.sample_rate = 8000;
    settings.frames = 6;
    settings.snr_db = between(-2, 2);
    settings.tone_hz = between(400, 1200);
    settings.seed = 1;
    settings.wpm = between(18, 25);
    settings.impairments.drift_hz = between(50, 200);
    settings.impairments.qsb_depth_db = between(10, 20);
    settings.impairments.qsb_hz = between(0.05, 0.5);
    settings.impairments.jitter = between(0.05, 0.15);
    const SynthesizedPass pass = SynthesizePass(settings);
    Receiver receiver(settings.sample_rate);
    receiver.Push(pass.samples);
    receiver.Finish();
    // Frames that differ from a line sent in a single character: those that sound surest.
    int one_wrong = 0;
    for (const ReceivedLine& line : receiver.TakeLines()) {
        if (!line.is_frame ||
            std::find(pass.frames.begin(), pass.frames.end(), line.text) != pass.frames.end()) {
            continue;
        }
        EXPECT_LT(line.LowestConfidence(), 0.5F) << line.text;
        for (const std::string& sent : pass.frames) {
            if (sent.size() == line.text.size() &&
                std::inner_product(sent.begin(), sent.end(), line.text.begin(), 0, std::plus<>(),
                                   std::not_equal_to<>()) == 1) {
                ++one_wrong;
            }
        }
    }
    EXPECT_GT(one_wrong, 0);
}

// Frames keyed with three different headers never agree on one: the header each frame
// sounded like comes out as uncertain as the frames' disagreement makes it.
TEST(Receiver, FramesThatNeverAgreeOnAHeaderAreMarkedInIt) {
    std::vector<float> samples;
    std::vector<std::string> sent;
    for (int n = 0; n < 6; ++n) {
        PassSettings settings;
        settings.frames = 1;
        settings.header = std::array{"SEL", "HEL", "IEL"}[n % 3];
        settings.seed = 31 + static_cast<std::uint64_t>(n);
        const SynthesizedPass pass = SynthesizePass(settings);
        samples.insert(samples.end(), pass.samples.begin(), pass.samples.end());
        sent.insert(sent.end(), pass.frames.begin(), pass.frames.end());
    }
    const std::vector<ReceivedLine> lines = Receive(samples, PassSettings{}.sample_rate);

    int frames = 0;
    for (const ReceivedLine& line : lines) {
        if (line.is_frame) {
            ++frames;
            EXPECT_NE(std::find(sent.begin(), sent.end(), line.text), sent.end()) << line.text;
            EXPECT_LT(line.confidence.front(), 0.5F) << line.text;
            EXPECT_GT(line.confidence.back(), 0.5F) << line.text;
        }
    }
    EXPECT_EQ(frames, 6);
}

}  // namespace
}  // namespace selvano
