/*
 * Tests the character search that turns soft keying evidence into characters. A synthesized beacon
 * pass is decimated, followed as keying steps and turned into per-step log-likelihood ratios,
 * which are summed into a running total for KeyingEvidence. One test shows that searching with the
 * frame grammar recovers a noisy frame that free decoding misreads. The other shows that silence
 * still yields characters of each position's alphabet, heard with low confidence.
 */
#include "receiver/character_search.h"

#include <gtest/gtest.h>

#include "receiver/decimator.h"
#include "receiver/frame_grammar.h"
#include "receiver/soft_keying.h"
#include "receiver/synth/beacon_synth.h"
#include "receiver/tone_follower.h"

namespace selvano {
namespace {

// The evidence of a synthesized pass, at the keying speed it was made with.
struct PassEvidence {
    // Running sums start at 0, so the evidence over steps [a, b) is sums[b] - sums[a].
    std::vector<double> sums{0.0};
    double unit = 0;
};

PassEvidence EvidenceOf(const PassSettings& settings, const SynthesizedPass& pass) {
    Decimator decimator(settings.sample_rate);
    std::vector<float> decimated;
    decimator.Process(pass.samples, decimated);
    ToneFollower follower(decimator.OutputRate());
    std::vector<KeyingStep> steps;
    follower.Process(decimated, steps);
    // Flush emits the steps still held at the end of the input, so the last characters have
    // evidence.
    follower.Flush(steps);
    PassEvidence evidence;
    // A dot lasts 1.2 / wpm seconds (0.06 s at 20 WPM); dividing by the step length gives the dot
    // in steps.
    evidence.unit = 1.2 / settings.wpm / follower.StepSeconds();
    SoftKeying keying(evidence.unit);
    std::vector<float> llr;
    keying.Compute(steps, 0, steps.size(), llr);
    for (float ratio : llr) {
        evidence.sums.push_back(evidence.sums.back() + ratio);
    }
    return evidence;
}

TEST(CharacterSearch, GrammarRepairsWhatFreeDecodingGetsWrong) {
    PassSettings settings;
    settings.frames = 1;
    settings.snr_db = -9;
    settings.seed = 4;
    const SynthesizedPass pass = SynthesizePass(settings);
    const PassEvidence evidence = EvidenceOf(settings, pass);
    const KeyingEvidence keying(evidence.sums);
    CharacterSearch search(evidence.unit);
    // The frame starts after the lead-in, converted from seconds to steps.
    const double start = settings.lead_s / kStepSeconds;

    // Positions begin with the header "SEL", which constrains the characters the search may choose
    // at each place.
    const HeardSequence frame = search.Frame(keying, FramePositions("SEL"), start, keying.Length());
    ASSERT_TRUE(frame.found);
    EXPECT_EQ(frame.Text(), pass.frames.front());

    const std::vector<MorseShape> letters_and_digits = ShapesOf(kFreeTextAlphabet);
    const HeardSequence free =
        search.FreeText(keying, letters_and_digits, start, frame.characters.back().end);
    // At -9 dB SNR, free decoding misses at least one character that the grammar search gets
    // right.
    EXPECT_NE(free.Text(), pass.frames.front());
}

TEST(CharacterSearch, UncertainPositionKeepsItsAlphabetWithLowConfidence) {
    // Silence where the frame should be: every position still gets a character of its
    // alphabet, but none is heard surely.
    std::vector<double> sums(4000, 0.0);
    // All-zero sums mean every step is equally likely to be key-up or key-down.
    const KeyingEvidence keying(sums);
    CharacterSearch search(15);
    const auto positions = FramePositions("SEL");
    const HeardSequence frame = search.Frame(keying, positions, 100, keying.Length());
    ASSERT_TRUE(frame.found);
    // Positions are checked from index 3 on.
    for (std::size_t k = 3; k < positions.size(); ++k) {
        const HeardCharacter& heard = frame.characters[k];
        const bool in_alphabet = std::any_of(
            positions[k].begin(), positions[k].end(),
            [&](const MorseShape& shape) { return shape.character == heard.character; });
        EXPECT_TRUE(in_alphabet) << k;
        EXPECT_LT(heard.confidence, 0.5F) << k;
    }
}

}  // namespace
}  // namespace selvano
