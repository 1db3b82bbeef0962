/*
 * Finds the best-scoring sequence of Morse characters by dynamic programming over a grid of
 * candidate times spaced grid_ steps apart, about a fifth of a dot. best_ holds, for each layer
 * and grid point, the best score of a path whose last character ends there, and back_ holds the
 * choice that produced it. Extend relaxes those ends from one start point, and BestBefore picks a
 * predecessor one character gap back. Frame uses one layer per character count and backtracks once
 * per word end, while FreeText and FreeTextScores share one layer filled by RunFreeText. Every run
 * rebuilds best_ through Prepare, so its results must be read before the next run; Confide and
 * ReweighLoosely then rescore single characters against their alphabet.
 */
#include "receiver/character_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace selvano {

namespace {

// Score of an end no path reaches: every comparison treats it as below any real score, and the
// code tests for it by exact equality.
constexpr float kNone = -std::numeric_limits<float>::infinity();
// A keyer's dot may run this much slower or faster within one character.
constexpr std::array<double, 5> kStretches{0.9, 0.95, 1.0, 1.05, 1.1};
// Gaps between characters (nominal 3 units), as a machine with jitter keys them.
constexpr double kShortestGapUnits = 2.0;
// With the constructor's grid these bound the predecessor window: for unit 12 and grid 2, a
// character may start 12 to 28 grid points after the one before it ended.
constexpr double kLongestGapUnits = 4.7;
// How far each element and gap of a character may run long or short, and how far (in
// dots) the character may start from where it was heard, when its confidence is checked
// against loosely keyed alternatives.
constexpr double kLooseElementShare = 0.25;
constexpr double kLooseShiftUnits = 1;
// Paths this far (in nats) behind the best at the same character count are dropped.
constexpr float kBeam = 40;
// Longest character allowed for when sizing a frame, 19 dots at the slowest stretch; it only
// bounds how far Prepare lays the grid.
constexpr double kLongestCharacterUnits = 19 * 1.1;
// A frame's last key-up lies this close (in dots) to the end of a word.
constexpr double kWordEndSlackUnits = 2;
// The stretch after a frame that must be key-up, in dots from its last key-up.
constexpr double kTrailingFrom = 1.5;
// Keying summed over this window, from 1.5 to 5.5 dots after a candidate end, is subtracted from
// that end's score when it is positive.
constexpr double kTrailingTo = 5.5;

}  // namespace

std::string HeardSequence::Text() const {
    std::string text;
    for (const HeardCharacter& heard : characters) {
        text += heard.character;
    }
    return text;
}

std::vector<MorseShape> ShapesOf(std::string_view characters) {
    std::vector<MorseShape> shapes;
    for (char c : characters) {
        shapes.push_back(MorseShapeOf(c));
    }
    return shapes;
}

// grid_ is a fifth of a dot rounded down and never below one step, and the gap bounds are rounded
// inward. Example: unit 12 gives grid 2, gap_low_ 12 and gap_high_ 28.
CharacterSearch::CharacterSearch(double unit)
    : unit_(unit),
      grid_(std::max(1.0, std::floor(unit / 5))),
      gap_low_(static_cast<std::size_t>(std::ceil(kShortestGapUnits * unit / grid_))),
      gap_high_(static_cast<std::size_t>(std::floor(kLongestGapUnits * unit / grid_))) {}

// Lays out points_ grid points from from, at least one, with each layer a contiguous run of
// points_ entries; every end starts unreached and every Back starts with from -1.
void CharacterSearch::Prepare(double from, double to, std::size_t layers) {
    origin_ = from;
    points_ = static_cast<std::size_t>(std::max(1.0, std::ceil((to - from) / grid_)));
    best_.assign(layers * points_, kNone);
    back_.assign(layers * points_, Back{});
}

// Scans predecessor ends from gap_high_ to gap_low_ points before j, clamped at index 0, and keeps
// the earliest of equal best scores. It returns -1 when j lies closer than gap_low_ to the origin
// or when no end in the window is reached.
std::int32_t CharacterSearch::BestBefore(const float* ends, std::size_t j) const {
    if (j < gap_low_) {
        return -1;
    }
    const std::size_t first = j >= gap_high_ ? j - gap_high_ : 0;
    std::int32_t best = -1;
    for (std::size_t i = first; i <= j - gap_low_; ++i) {
        if (ends[i] > kNone && (best < 0 || ends[i] > ends[static_cast<std::size_t>(best)])) {
            best = static_cast<std::int32_t>(i);
        }
    }
    return best;
}

void CharacterSearch::Extend(const KeyingEvidence& evidence, std::span<const MorseShape> alphabet,
                             std::size_t j, float before, std::int32_t from, std::size_t layer) {
    // layer is an element offset (layer number times points_), not a layer number.
    float* ends = best_.data() + layer;
    Back* backs = back_.data() + layer;
    for (std::size_t s = 0; s < alphabet.size(); ++s) {
        for (std::size_t st = 0; st < kStretches.size(); ++st) {
            const double unit = unit_ * kStretches[st];
            // The end index is the start plus the shape's length in grid points at this stretch,
            // rounded to nearest; ends past the grid are dropped, so no character overruns the
            // prepared span.
            const auto e = j + static_cast<std::size_t>(alphabet[s].length * unit / grid_ + 0.5);
            if (e >= points_) {
                continue;
            }
            const float score =
                before + static_cast<float>(evidence.Score(alphabet[s], Time(j), unit));
            // Only a strictly better score replaces an end, so the first shape and stretch tried
            // keep ties; Backtrack and FreeText read the stored shape and stretch indices back.
            if (score > ends[e]) {
                ends[e] = score;
                backs[e] = {from, static_cast<std::int32_t>(j), static_cast<std::uint8_t>(s),
                            static_cast<std::uint8_t>(st)};
            }
        }
    }
}

std::vector<HeardSequence> CharacterSearch::Frame(
    const KeyingEvidence& evidence, std::span<const std::vector<MorseShape>> positions,
    double start, double limit, std::span<const double> word_ends) {
    const std::size_t count = positions.size();
    const double longest =
        static_cast<double>(count) * (kLongestCharacterUnits + kLongestGapUnits) * unit_;
    // Layer k holds ends of paths that have heard k characters. Layer 0 is never written here,
    // because the first character takes its start score of 0 directly. The grid opens a dot before
    // start and stops at limit or after count of the longest characters and gaps.
    Prepare(start - unit_, std::min(limit, start + longest), count + 1);
    // Paths are compared where they have heard the same stretch of time: at one start
    // point, counts of characters far behind the best are dropped.
    std::vector<std::int32_t>& from = from_;
    std::vector<float>& before = before_;
    from.assign(count, -1);
    before.assign(count, kNone);
    for (std::size_t j = 0; j < points_; ++j) {
        float best_before = kNone;
        for (std::size_t k = 0; k < count; ++k) {
            from[k] = -1;
            before[k] = kNone;
            // Any point within a dot of start begins the first character at score 0 with from -1,
            // which later stops the backtrack; Time(0) is a dot before start, so the first three
            // dots' worth of points qualify.
            if (k == 0) {
                if (Time(j) <= start + unit_) {
                    before[k] = 0;
                }
            } else if ((from[k] = BestBefore(best_.data() + k * points_, j)) >= 0) {
                before[k] = best_[k * points_ + static_cast<std::size_t>(from[k])];
            }
            best_before = std::max(best_before, before[k]);
        }
        if (best_before == kNone) {
            continue;
        }
        for (std::size_t k = 0; k < count; ++k) {
            // With a beam of 40 nats, a count 50 nats behind the best at this start point is not
            // extended, while one 30 behind still is.
            if (before[k] == kNone || before[k] < best_before - kBeam) {
                continue;
            }
            Extend(evidence, positions[k], j, before[k], from[k], (k + 1) * points_);
        }
    }
    // A frame is followed by a word space: keying right after its end counts against it,
    // or the search would stretch a frame to reach into the next one. Each word end gives
    // its own frame: the one reaching furthest is not always the right one.
    const float* last = best_.data() + count * points_;
    std::vector<HeardSequence> frames;
    // Among reached final-layer ends within reach of target, picks the one whose score minus the
    // trailing-keying penalty is highest and backtracks it with that penalized score; no frame is
    // added when no end lies in reach.
    const auto best_end_near = [&](double target, double reach) {
        std::size_t end = points_;
        double end_score = -std::numeric_limits<double>::infinity();
        for (std::size_t e = 0; e < points_; ++e) {
            if (last[e] == kNone || std::abs(Time(e) - target) > reach) {
                continue;
            }
            const double after =
                evidence.Sum(Time(e) + kTrailingFrom * unit_, Time(e) + kTrailingTo * unit_);
            const double score = last[e] - std::max(0.0, after);
            if (score > end_score) {
                end_score = score;
                end = e;
            }
        }
        if (end < points_) {
            frames.push_back(Backtrack(evidence, positions, end, end_score));
        }
    };
    if (word_ends.empty()) {
        // With no word ends, the target is the grid's first point and the reach is its whole
        // length, so every end competes.
        best_end_near(Time(0), Time(points_) - Time(0));
    }
    for (double word_end : word_ends) {
        // Only word ends after start and less than a dot past the grid are tried; two close word
        // ends can pick the same end and so yield the same frame twice.
        if (word_end > start && word_end < Time(points_) + unit_) {
            best_end_near(word_end, kWordEndSlackUnits * unit_);
        }
    }
    return frames;
}

HeardSequence CharacterSearch::Backtrack(const KeyingEvidence& evidence,
                                         std::span<const std::vector<MorseShape>> positions,
                                         std::size_t end, double score) const {
    const std::size_t count = positions.size();
    HeardSequence heard;
    heard.found = true;
    heard.score = score;
    heard.characters.resize(count);
    // Walks from the final layer down, with each Back giving the character's shape, stretch and
    // start grid index and the end index of the character before.
    std::int32_t at = static_cast<std::int32_t>(end);
    for (std::size_t k = count; k-- > 0;) {
        const Back& back = back_[(k + 1) * points_ + static_cast<std::size_t>(at)];
        const MorseShape& shape = positions[k][back.shape];
        HeardCharacter& character = heard.characters[k];
        character.character = shape.character;
        character.start = Time(static_cast<std::size_t>(back.start));
        // The end is recomputed from the stretched length, not taken from the grid, and each score
        // is evaluated afresh, so the characters' sum need not equal score, which includes the
        // trailing penalty.
        character.end = character.start + shape.length * unit_ * kStretches[back.stretch];
        character.score = evidence.Score(shape, character.start, unit_ * kStretches[back.stretch]);
        at = back.from;
    }
    // Confidences are set only after the whole path is known.
    for (std::size_t k = 0; k < count; ++k) {
        Confide(evidence, positions[k], heard.characters[k]);
    }
    return heard;
}

void CharacterSearch::RunFreeText(const KeyingEvidence& evidence,
                                  std::span<const MorseShape> alphabet, double start, double end,
                                  bool across_words) {
    // The grid runs from a dot before start to two dots past end, in a single layer.
    Prepare(start - unit_, end + 2 * unit_, 1);
    // word_gap is 0.8 of a word gap in grid points; earlier is the running best of every end at
    // least that far back, advanced one point per step.
    const auto word_gap = static_cast<std::size_t>(kWordGapUnits * 0.8 * unit_ / grid_);
    std::int32_t earlier = -1;  // best end a word gap or more back
    for (std::size_t j = 0; j < points_; ++j) {
        std::int32_t from = BestBefore(best_.data(), j);
        float before = from >= 0 ? best_[static_cast<std::size_t>(from)] : kNone;
        if (across_words && j >= word_gap) {
            const std::size_t i = j - word_gap;
            if (best_[i] > kNone &&
                (earlier < 0 || best_[i] > best_[static_cast<std::size_t>(earlier)])) {
                earlier = static_cast<std::int32_t>(i);
            }
            if (earlier >= 0 && best_[static_cast<std::size_t>(earlier)] > before) {
                from = earlier;
                before = best_[static_cast<std::size_t>(earlier)];
            }
        }
        // A path may begin fresh at score 0 anywhere when across_words, and otherwise only within
        // a dot of start. A negative or missing predecessor is replaced, so a stretch scoring
        // below silence is never carried forward, and from -1 ends the backtrack there.
        if ((across_words || Time(j) <= start + unit_) && before < 0) {
            before = 0;
            from = -1;
        }
        if (before == kNone) {
            continue;
        }
        Extend(evidence, alphabet, j, before, from, 0);
    }
}

std::vector<double> CharacterSearch::FreeTextScores(const KeyingEvidence& evidence,
                                                    std::span<const MorseShape> alphabet,
                                                    double start, std::span<const double> ends) {
    std::vector<double> scores;
    if (ends.empty()) {
        return scores;
    }
    RunFreeText(evidence, alphabet, start, *std::max_element(ends.begin(), ends.end()), true);
    for (double end : ends) {
        // best starts at 0, so an end that no path reaches within a dot, or reaches only with a
        // negative score, scores 0.
        double best = 0;
        for (std::size_t e = 0; e < points_; ++e) {
            if (std::abs(Time(e) - end) <= unit_ && best_[e] > best) {
                best = best_[e];
            }
        }
        scores.push_back(best);
    }
    return scores;
}

HeardSequence CharacterSearch::FreeText(const KeyingEvidence& evidence,
                                        std::span<const MorseShape> alphabet, double start,
                                        double end, bool across_words) {
    RunFreeText(evidence, alphabet, start, end, across_words);
    // The finish is the best end anywhere on the grid, which reaches two dots past end, and is not
    // necessarily the end nearest end.
    const auto finish =
        static_cast<std::size_t>(std::max_element(best_.begin(), best_.end()) - best_.begin());
    if (best_[finish] == kNone) {
        // With no reached end, the result is an empty sequence with found false.
        return {};
    }
    HeardSequence heard;
    heard.found = true;
    heard.score = best_[finish];
    // Back-pointers run from the last character to the first until a from of -1, hence the reverse
    // below.
    for (std::int32_t at = static_cast<std::int32_t>(finish); at >= 0;) {
        const Back& back = back_[static_cast<std::size_t>(at)];
        const MorseShape& shape = alphabet[back.shape];
        HeardCharacter character;
        character.character = shape.character;
        character.start = Time(static_cast<std::size_t>(back.start));
        character.end = character.start + shape.length * unit_ * kStretches[back.stretch];
        character.score = evidence.Score(shape, character.start, unit_ * kStretches[back.stretch]);
        heard.characters.push_back(character);
        at = back.from;
    }
    std::reverse(heard.characters.begin(), heard.characters.end());
    for (HeardCharacter& character : heard.characters) {
        Confide(evidence, alphabet, character);
    }
    return heard;
}

void CharacterSearch::Confide(const KeyingEvidence& evidence, std::span<const MorseShape> alphabet,
                              HeardCharacter& heard) const {
    // Each candidate is scored on the character's own slot, from the middle of the gap
    // before it to the middle of the gap after it, at its best timing near the heard one.
    const double from = heard.start - 1.5 * unit_;
    const double to = heard.end + 1.5 * unit_;
    std::array<double, 64> scores{};
    double top = -std::numeric_limits<double>::infinity();
    double own = top;
    // Only the first 64 shapes of alphabet are scored.
    const std::size_t count = std::min(alphabet.size(), scores.size());
    for (std::size_t s = 0; s < count; ++s) {
        double best = -std::numeric_limits<double>::infinity();
        for (double stretch : kStretches) {
            // Each candidate gets 15 tries: five stretches times a start shift of up to one grid
            // point either way.
            for (double shift : {-grid_, 0.0, grid_}) {
                best = std::max(best, evidence.ScoreWithin(alphabet[s], heard.start + shift,
                                                           unit_ * stretch, from, to));
            }
        }
        scores[s] = best;
        top = std::max(top, best);
        if (alphabet[s].character == heard.character) {
            own = best;
        }
    }
    double total = 0;
    for (std::size_t s = 0; s < count; ++s) {
        total += std::exp(scores[s] - top);
    }
    // A softmax over the candidates' best scores: with the heard character at 3 nats and one rival
    // at 1, confidence is 1/(1+e^-2), about 0.88. A heard character absent from the scored shapes
    // gets 0.
    heard.confidence = static_cast<float>(std::exp(own - top) / total);
}

LooseChoice CharacterSearch::ReweighLoosely(const KeyingEvidence& evidence,
                                            std::span<const MorseShape> alphabet,
                                            const HeardCharacter& heard, double before_end,
                                            double after_start) const {
    // Each candidate's best fit over the slot, element by element: best[p] is the best score
    // of the elements so far with the last one ending at grid point p. A character the
    // search heard late (a 1 laid over the end of a 0's first dash) may have started as
    // early as the slot allows.
    const double from = before_end + 0.5 * kCharacterGapUnits * unit_;
    const double to = after_start - 0.5 * kCharacterGapUnits * unit_;
    // origin reaches a dot before the heard start or half a dot before the slot, whichever is
    // earlier; starts marks the last allowed start point, a dot after the heard start.
    const double origin = std::min(heard.start - kLooseShiftUnits * unit_, from - 0.5 * unit_);
    const auto points = static_cast<std::size_t>(std::ceil((to - origin) / grid_)) + 1;
    const auto time = [&](std::size_t p) { return origin + static_cast<double>(p) * grid_; };
    // Gives the grid-point range of an element or gap of units dots, a quarter short to a quarter
    // long, rounded and at least 1: with unit 12 and grid 2, a dot spans 5 to 8 points and a dash
    // of 3 dots 14 to 23.
    const auto span = [&](double units) {
        const auto shortest = static_cast<std::size_t>(
            std::max(1.0, std::round(units * (1 - kLooseElementShare) * unit_ / grid_)));
        const auto longest = static_cast<std::size_t>(
            std::max(1.0, std::round(units * (1 + kLooseElementShare) * unit_ / grid_)));
        return std::pair(shortest, longest);
    };
    const auto starts = static_cast<std::size_t>(
        std::ceil((heard.start + kLooseShiftUnits * unit_ - origin) / grid_));
    std::vector<double> best(points);
    std::vector<double> next(points);
    constexpr double kNever = -std::numeric_limits<double>::infinity();
    std::array<double, 64> scores{};
    const std::size_t count = std::min(alphabet.size(), scores.size());
    std::size_t top = count;
    double own = kNever;
    for (std::size_t s = 0; s < count; ++s) {
        const MorseShape& shape = alphabet[s];
        std::fill(best.begin(), best.end(), kNever);
        for (std::size_t p = 0; p <= starts && p < points; ++p) {
            best[p] = 0;  // where the character may start
        }
        // One pass per element: next[q] is the best score of ending this element at q after a gap
        // (none before the first) and a duration taken from their ranges. Only the key-down span
        // is scored, clipped to the slot, and an element lying wholly outside the slot adds 0.
        for (int m = 0; m < shape.mark_count; ++m) {
            const MorseMark& mark = shape.marks[static_cast<std::size_t>(m)];
            const auto [gap_low, gap_high] =
                m == 0 ? std::pair<std::size_t, std::size_t>(0, 0)
                       : span(mark.start - shape.marks[static_cast<std::size_t>(m - 1)].end);
            const auto [low, high] = span(mark.end - mark.start);
            std::fill(next.begin(), next.end(), kNever);
            for (std::size_t p = 0; p < points; ++p) {
                if (best[p] == kNever) {
                    continue;
                }
                for (std::size_t g = gap_low; g <= gap_high && p + g < points; ++g) {
                    const double a = std::max(from, time(p + g));
                    for (std::size_t d = low; d <= high && p + g + d < points; ++d) {
                        const double b = std::min(to, time(p + g + d));
                        const double score = best[p] + (a < b ? evidence.Sum(a, b) : 0);
                        next[p + g + d] = std::max(next[p + g + d], score);
                    }
                }
            }
            std::swap(best, next);
        }
        // A candidate whose elements cannot all fit on the grid stays at minus infinity and is
        // left out of the sums below.
        scores[s] = *std::max_element(best.begin(), best.end());
        if (scores[s] > kNever && (top == count || scores[s] > scores[top])) {
            top = s;
        }
        if (shape.character == heard.character) {
            own = scores[s];
        }
    }
    LooseChoice choice;
    // When no candidate fits at all, the heard character is returned with zero confidence.
    if (top == count) {
        choice.character = heard.character;
        return choice;
    }
    double total = 0;
    for (std::size_t s = 0; s < count; ++s) {
        total += scores[s] == kNever ? 0 : std::exp(scores[s] - scores[top]);
    }
    choice.character = alphabet[top].character;
    // total sums exp(score minus top score), so 1/total is the top candidate's softmax share; lead
    // is infinite when the heard character is not among the fitted candidates.
    choice.confidence = static_cast<float>(1 / total);
    choice.heard_confidence =
        own == kNever ? 0 : static_cast<float>(std::exp(own - scores[top]) / total);
    choice.lead = own == kNever ? std::numeric_limits<double>::infinity() : scores[top] - own;
    return choice;
}

}  // namespace selvano
