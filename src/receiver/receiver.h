// The CW receiver: turns audio samples into beacon text. Push blocks of samples as they
// come (from a recording or a sound card); the receiver finds the tone, the speed, the
// noise floor and the frame header by itself, and hands out each line it has decoded, with
// its time in the audio and how surely each character was heard.
//
// The chain: Decimator (to about 8 kHz) -> ToneFollower (tone, drift, noise floor,
// baseband) -> SoftKeying (key-down likelihood per step) -> CharacterSearch (characters,
// within the frame grammar where a frame starts). A line comes out once the audio after
// it has been heard, which is up to about two frames' length later; listening live, a
// frame comes out as soon as the word space after it is heard, once the frame header is
// known. The receiver holds only the audio it may still look at, so it can listen for
// hours.
//
// A second station keying beside the beacon is heard by a second chain on the strongest
// keyed tone away from the first one's: whichever of the two hears frames is the beacon,
// so a louder neighbour never takes the beacon away, and its keying, which never makes a
// frame, never comes out as one.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "receiver/character_search.h"
#include "receiver/decimator.h"
#include "receiver/frame_grammar.h"
#include "receiver/soft_keying.h"
#include "receiver/tone_follower.h"

namespace selvano {

// The lowest sample rate heard: a tone at the top of the band, and the noise beside it that
// its level is measured against, lie below half of it.
inline constexpr double kLowestSampleRate = 4000;
// The highest: above any sound card's. The first filter grows with the rate.
inline constexpr double kHighestSampleRate = 1'000'000;
// Why audio at rate cannot be heard ("its sample rate of 16 Hz is too low ..."); empty when
// it can.
std::string SampleRateProblem(double rate);

// Samples beyond this far from zero (only floating-point audio holds them) are clipped to
// it: far above full scale, and low enough that no power computed from them overflows.
inline constexpr float kLargestSample = 8;

struct ReceivedLine {
    std::string text;               // upper case; words of free text joined by spaces
    double start_seconds = 0;       // first key-down, from the start of the audio
    double end_seconds = 0;         // last key-up
    std::vector<float> confidence;  // per character of text (1 for the spaces)
    bool is_frame = false;          // a frame line, decoded within the frame grammar

    float LowestConfidence() const;
};

// When a frame comes out.
enum class Latency {
    // Once every frame it competes with is complete: the surest decision.
    Settled,
    // Once the header is known, as soon as the word space after it is heard, with the tone
    // mixed without looking ahead; decided on less audio, so under deep fading a frame is
    // a little more often wrong or lost.
    Live,
};

class Receiver {
  public:
    // expected_header: the frame header heard on earlier passes, if any. Frames are looked
    // for with it from the start, so the first frames of a pass come out as soon as those
    // after it; frames heard with it confirm it, and if it finds none in the first words
    // long enough for a frame, the header is learned from the pass as without it.
    explicit Receiver(double sample_rate, Latency latency = Latency::Settled,
                      std::string_view expected_header = {});

    // Hears the next samples (mono, full scale 1). A sample that is not a number, or is
    // infinite, is heard as silence; one beyond kLargestSample is clipped. Nothing is heard
    // at a sample rate SampleRateProblem refuses.
    void Push(std::span<const float> samples);
    // The input has ended: decodes what is still held back.
    void Finish();
    // The lines decoded since the last call, in the order they were keyed.
    std::vector<ReceivedLine> TakeLines();

    // What the receiver has found on the beacon's tone; 0 or empty until it knows.
    double ToneHz() const { return Beacon().follower_.ToneHz(); }
    double Wpm() const;
    // The frame header: expected until frames of the pass confirm it, then learned.
    const std::string& Header() const { return Beacon().header_; }
    bool HeaderLearned() const { return Beacon().header_known_ && !Beacon().header_expected_; }
    // Samples heard as silence for not being finite numbers, and samples clipped.
    std::uint64_t NonFiniteSamples() const { return non_finite_; }
    std::uint64_t ClippedSamples() const { return clipped_; }
    // Keying steps held in memory (the baseband and its evidence): bounded by the audio a
    // decision may still look back at, however long the input.
    std::size_t HeldSteps() const {
        return steps_.size() + sums_.size() + (beside_ ? beside_->HeldSteps() : 0);
    }

  private:
    // The chain beside: hears decimated audio pushed to the first chain.
    struct Beside {};
    Receiver(double sample_rate, Latency latency, std::string_view expected_header, Beside);
    void Hear(std::span<const float> decimated);
    // The chain hearing the beacon: the one that has taken more frames.
    const Receiver& Beacon() const {
        return beside_ && beside_frames_ > own_frames_ ? *beside_ : *this;
    }
    void Merge(std::vector<ReceivedLine>& lines, std::vector<ReceivedLine> own,
               std::vector<ReceivedLine> beside);
    bool Repeats(const ReceivedLine& frame, bool from_beacon);

    struct Word {
        Word(double first, double last) : start(first), end(last) {}
        double start;  // steps
        double end;
        std::vector<double> later_starts;  // where a frame may start after noise, in steps
        bool voted = false;
        // The frame found from this word's start, if one passes; for the header as it
        // was in generation, and with the audio heard then: once ripe (the word space
        // after the word heard), a frame keyed as this word alone; once complete (every
        // frame from here can have ended), final.
        int generation = -1;
        bool ripe = false;
        bool complete = false;
        // How surely the header was heard at its start, searched alone: a word starting
        // with a clear header is searched for a frame before its audio is all in.
        int header_generation = -1;
        double header_score = 0;
        HeardSequence frame;
        double quality = 0;
    };

    void Decide();
    bool FindSpeed();
    void ExtendEvidence();
    void FindWords();
    bool RoomForFrame(const Word& word) const;
    bool LearnHeader();
    void Vote(const Word& word);
    bool AdoptVotedHeader();
    // What each position of a frame may hold: the header's characters once it is known.
    const std::vector<std::vector<MorseShape>>& Positions() const {
        return header_known_ ? positions_ : open_positions_;
    }
    static std::size_t HeaderLength() { return static_cast<std::size_t>(FrameHeaderLength()); }
    void DecodeWords();
    bool TakeEarlyFrame();
    int ExpectedHeaderMisses();
    bool StartsWithClearHeader(Word& word);
    bool SureEnough(const HeardSequence& frame);
    void TakeFrame();
    // Per character of frame: heard where the tone had faded far below the frame's level.
    static std::vector<bool> HeardInFade(const HeardSequence& frame);
    void TakeText();
    void Ripen();
    void Trim();
    double Heard() const { return static_cast<double>(sums_origin_ + sums_.size() - 1); }
    KeyingEvidence Evidence() const {
        return KeyingEvidence(sums_, static_cast<double>(sums_origin_));
    }
    void Evaluate(Word& word);
    void Search(Word& word, std::span<const double> ends);
    void SearchFrom(Word& word, double start, std::span<const double> ends);
    void CloseWord();
    bool Ripe(const Word& word) const;
    bool HoldsFrame(const Word& word) const;
    static bool Heard(const HeardSequence& frame);
    bool Wins(std::size_t index);
    double FrameReach() const;
    static double KeyedUnits(const HeardSequence& frame);
    void AddText(const HeardSequence& text);
    void EndTextLine();
    double Seconds(double steps) const { return steps * follower_.StepSeconds(); }
    double StepsOf(double seconds) const { return seconds / follower_.StepSeconds(); }

    Latency latency_;
    bool deaf_ = false;  // the sample rate cannot be heard
    std::uint64_t non_finite_ = 0;
    std::uint64_t clipped_ = 0;
    std::vector<float> clean_;  // the samples pushed, made finite and bounded
    Decimator decimator_;
    ToneFollower follower_;
    std::vector<float> decimated_;
    std::vector<KeyingStep> steps_;
    std::size_t steps_origin_ = 0;  // the step steps_ starts with; those before are dropped
    bool finished_ = false;

    // Before the speed is known: looks at the keying averaged over 16 to 52 ms, to
    // measure it.
    struct Probe {
        SoftKeying keying;
        std::vector<float> llr;    // of the last steps computed, at most two windows
        std::size_t computed = 0;  // steps, from the start of the audio
    };
    std::vector<Probe> probes_;
    double probe_next_try_ = 0;

    std::optional<double> unit_;  // dot length in steps
    std::optional<SoftKeying> keying_;
    std::optional<CharacterSearch> search_;
    std::vector<float> llr_;  // of the steps just computed
    std::vector<double> sums_{0.0};
    std::size_t sums_origin_ = 0;  // the step sums_ starts at

    std::size_t scanned_ = 0;  // steps looked at for words
    bool in_word_ = false;
    double word_start_ = 0;
    double last_mark_ = 0;
    std::vector<double> word_starts_;  // of the word being heard, after a character gap
    std::deque<Word> words_;
    std::size_t words_closed_ = 0;     // every word found so far...
    std::size_t words_ripe_ = 0;       // ...and those whose end is followed by a heard word space
    std::size_t frame_ends_ripe_ = 0;  // ...of them, those long enough to hold a frame
    std::size_t early_look_ = 0;       // frame_ends_ripe_ when early frames were last looked for
    std::vector<double> word_ends_;    // of words_, for the frame search
    std::vector<double> frame_ends_;   // of the frames it found

    std::string header_;
    bool header_known_ = false;
    bool header_expected_ = false;  // header_ is the expected one, not yet confirmed
    int header_generation_ = 0;
    HeaderVote vote_;
    double heard_units_ = 0;  // steps spanned by the frames voted so far...
    double keyed_units_ = 0;  // ...and the dots they hold
    std::vector<std::vector<MorseShape>> open_positions_;
    std::vector<std::vector<MorseShape>> positions_;
    std::vector<MorseShape> free_alphabet_;

    ReceivedLine text_line_;
    double text_line_last_ = 0;  // steps, end of the text line's last character
    std::vector<ReceivedLine> lines_;

    std::unique_ptr<Receiver> beside_;  // none in the chain beside itself
    std::size_t own_frames_ = 0;        // frames each chain has taken
    std::size_t beside_frames_ = 0;
    std::deque<ReceivedLine> recent_frames_;  // the last frames given, to give none twice
};

}  // namespace selvano
