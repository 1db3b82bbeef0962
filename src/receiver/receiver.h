// The CW receiver: turns audio samples into beacon text. Push blocks of samples as they
// come (from a recording or a sound card); the receiver finds the tone, the speed, the
// noise floor and the frame header by itself, and hands out each line it has decoded, with
// its time in the audio and how surely each character was heard.
//
// The chain: Decimator (to about 4 kHz) -> ToneFollower (tone, drift, noise floor,
// baseband) -> SoftKeying (key-down likelihood per step) -> CharacterSearch (characters,
// within the frame grammar where a frame starts). A line comes out once the audio after
// it has been heard, which is up to about one frame's length later.
#pragma once

#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "receiver/character_search.h"
#include "receiver/decimator.h"
#include "receiver/frame_grammar.h"
#include "receiver/soft_keying.h"
#include "receiver/tone_follower.h"

namespace selvano {

struct ReceivedLine {
    std::string text;               // upper case; words of free text joined by spaces
    double start_seconds = 0;       // first key-down, from the start of the audio
    double end_seconds = 0;         // last key-up
    std::vector<float> confidence;  // per character of text (1 for the spaces)
    bool is_frame = false;          // a frame line, decoded within the frame grammar

    float LowestConfidence() const;
};

class Receiver {
  public:
    explicit Receiver(double sample_rate);

    // Hears the next samples (mono).
    void Push(std::span<const float> samples);
    // The input has ended: decodes what is still held back.
    void Finish();
    // The lines decoded since the last call, in the order they were keyed.
    std::vector<ReceivedLine> TakeLines();

    // What the receiver has found; 0 or empty until it knows.
    double ToneHz() const { return follower_.ToneHz(); }
    double Wpm() const;
    const std::string& Header() const { return header_; }

  private:
    struct Word {
        Word(double first, double last) : start(first), end(last) {}
        double start;  // steps
        double end;
        bool voted = false;
        // The frame found from this word's start, if one passes; for the header as it
        // was in generation.
        int generation = -1;
        HeardSequence frame;
        double quality = 0;
    };

    void Decide();
    bool FindSpeed();
    void ExtendEvidence();
    void FindWords();
    bool RoomForFrame(const Word& word) const;
    bool LearnHeader();
    void DecodeWords();
    void Evaluate(Word& word);
    bool Wins(std::size_t index);
    double FrameReach() const;
    static double KeyedUnits(const HeardSequence& frame);
    void AddText(const HeardSequence& text);
    void EndTextLine();
    double Seconds(double steps) const { return steps * follower_.StepSeconds(); }
    double StepsOf(double seconds) const { return seconds / follower_.StepSeconds(); }

    Decimator decimator_;
    ToneFollower follower_;
    std::vector<float> decimated_;
    std::vector<KeyingStep> steps_;
    bool finished_ = false;

    // Before the speed is known: looks at the keying averaged over 16 to 52 ms, to
    // measure it.
    struct Probe {
        SoftKeying keying;
        std::vector<float> llr;    // of the last steps computed, at most two windows
        std::size_t computed = 0;  // steps
    };
    std::vector<Probe> probes_;
    double probe_next_try_ = 0;

    std::optional<double> unit_;  // dot length in steps
    std::optional<SoftKeying> keying_;
    std::optional<CharacterSearch> search_;
    std::vector<float> llr_;
    std::vector<double> sums_{0.0};

    std::size_t scanned_ = 0;  // steps looked at for words
    bool in_word_ = false;
    double word_start_ = 0;
    double last_mark_ = 0;
    std::deque<Word> words_;
    std::vector<double> word_ends_;  // of words_, for the frame search

    std::string header_;
    bool header_known_ = false;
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
};

}  // namespace selvano
