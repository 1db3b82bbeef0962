// The decision stage: the most likely sequence of Morse characters over a stretch of
// evidence, searched over the timing of every character (when it starts, how long its
// gaps and its dot are, within the tolerance of a machine keyer) rather than over hard
// key-down decisions. A frame search knows the frame's grammar: exactly its number of
// characters, each from its position's alphabet. A free-text search takes any number of
// characters from one alphabet.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "receiver/keying_evidence.h"
#include "receiver/morse_code.h"

namespace selvano {

struct HeardCharacter {
    char character = 0;
    double start = 0;      // steps, first key-down
    double end = 0;        // steps, last key-up
    double score = 0;      // log-likelihood ratio against silence
    float confidence = 0;  // probability among its position's alphabet
};

struct HeardSequence {
    std::vector<HeardCharacter> characters;
    double score = 0;  // sum of the characters' scores
    bool found = false;

    std::string Text() const;
};

struct LooseChoice {
    char character = 0;          // the best fit under loose keying
    float confidence = 0;        // its probability among the alphabet
    float heard_confidence = 0;  // that of the character the search heard
    double lead = 0;             // nats its fit leads the heard character's by
};

class CharacterSearch {
  public:
    // unit: the dot length in steps.
    explicit CharacterSearch(double unit);

    double Unit() const { return unit_; }

    // Exactly positions.size() characters, the first keyed within a dot of start, each
    // from its position's alphabet, all before limit (in steps): the best such frame
    // ending near each of word_ends that one can end at (or the best of all when
    // word_ends is empty).
    std::vector<HeardSequence> Frame(const KeyingEvidence& evidence,
                                     std::span<const std::vector<MorseShape>> positions,
                                     double start, double limit,
                                     std::span<const double> word_ends = {});

    // Any characters of alphabet, the first keyed within a dot of start, the last ending
    // near end. across_words: words with any silence between them, starting anywhere.
    HeardSequence FreeText(const KeyingEvidence& evidence, std::span<const MorseShape> alphabet,
                           double start, double end, bool across_words = false);

    // How surely heard's character was keyed where it was heard rather than another
    // character of alphabet, each at its best timing near the heard one.
    float Confidence(const KeyingEvidence& evidence, std::span<const MorseShape> alphabet,
                     HeardCharacter heard) const {
        Confide(evidence, alphabet, heard);
        return heard.confidence;
    }

    // The character of alphabet that loose keying fits best in the slot of heard, between
    // the middle of the gaps to the characters either side of it (before_end: the last
    // key-up of the one before; after_start: the first key-down of the one after), each
    // candidate with every element and gap free to run a quarter long or short and free to
    // start a dot late or anywhere from the slot's start: the keying of a hand or a worn
    // keyer, which the search itself does not follow. Where such keying made one
    // character look like another, the loose fit tells them apart and says how surely.
    LooseChoice ReweighLoosely(const KeyingEvidence& evidence, std::span<const MorseShape> alphabet,
                               const HeardCharacter& heard, double before_end,
                               double after_start) const;

    // The score of the best free text across words from near start to near each of ends.
    std::vector<double> FreeTextScores(const KeyingEvidence& evidence,
                                       std::span<const MorseShape> alphabet, double start,
                                       std::span<const double> ends);

  private:
    struct Back {
        std::int32_t from = -1;   // grid index where the character before ended
        std::int32_t start = -1;  // grid index where this character starts
        std::uint8_t shape = 0;
        std::uint8_t stretch = 0;
    };

    void Prepare(double from, double to, std::size_t layers);
    double Time(std::size_t index) const { return origin_ + static_cast<double>(index) * grid_; }
    // Best predecessor end for a character starting at grid index j, given the ends of
    // one layer; -1 when none.
    std::int32_t BestBefore(const float* ends, std::size_t j) const;
    // Every character of alphabet keyed from grid point j, after a path scoring before
    // that ended at grid point from: relaxes the ends of the layer starting at index layer.
    void Extend(const KeyingEvidence& evidence, std::span<const MorseShape> alphabet, std::size_t j,
                float before, std::int32_t from, std::size_t layer);
    void RunFreeText(const KeyingEvidence& evidence, std::span<const MorseShape> alphabet,
                     double start, double end, bool across_words);
    HeardSequence Backtrack(const KeyingEvidence& evidence,
                            std::span<const std::vector<MorseShape>> positions, std::size_t end,
                            double score) const;
    void Confide(const KeyingEvidence& evidence, std::span<const MorseShape> alphabet,
                 HeardCharacter& heard) const;

    double unit_;
    double grid_;          // steps between two grid points
    std::size_t gap_low_;  // character gap, in grid points
    std::size_t gap_high_;
    double origin_ = 0;
    std::size_t points_ = 0;
    std::vector<float> best_;  // layers x points
    std::vector<Back> back_;
    std::vector<std::int32_t> from_;  // per layer, for one start point
    std::vector<float> before_;
};

// Alphabet shapes from a string of characters.
std::vector<MorseShape> ShapesOf(std::string_view characters);

}  // namespace selvano
