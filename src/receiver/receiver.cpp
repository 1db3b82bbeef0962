#include "receiver/receiver.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "decoder/frame_format.h"
#include "receiver/keying_speed.h"

namespace selvano {

namespace {

// The speed is measured on the last this many seconds of audio, every few seconds until
// it is known.
constexpr double kSpeedWindowSeconds = 60;
constexpr double kSpeedRetrySeconds = 5;
// Key-up this long (in dots) ends a word; a word space is 7.
constexpr double kWordEndUnits = 4;
// The frame header is learned from the first frames; their text waits this long for it.
constexpr double kHeaderWaitSeconds = 300;
// Free text separated by more than this starts a new line.
constexpr double kTextLineBreakSeconds = 3;
// A frame is taken when its characters are heard this surely on average (nats of
// likelihood ratio against no signal per character)...
constexpr double kFrameScorePerCharacter = 3.5;
// ...when it explains the keying nearly as well as free text does (the share of the
// likelihood ratio of free text it reaches; more while the header is not learned)...
constexpr double kLeastQuality = 0.96;
constexpr double kLeastOpenQuality = 0.96;
// ...and better than any frame found overlapping it.
// Characters of a frame that may sound no better than silence (deep fading).
constexpr int kUnheardCharacters = 5;
// No frame line is shorter than this (in dots): 24 character gaps of 3 and 25 characters
// of at least one, less a little for jitter.
constexpr double kShortestFrameUnits = 90;
// Words this close together (in dots) may be one frame split by a fade.
constexpr double kFadeGapUnits = 40;
// Free-text characters scoring less than this are noise, not text.
constexpr double kTextCharacterScore = 2;

}  // namespace

float ReceivedLine::LowestConfidence() const {
    return confidence.empty() ? 0 : *std::min_element(confidence.begin(), confidence.end());
}

Receiver::Receiver(double sample_rate)
    : decimator_(sample_rate),
      follower_(decimator_.OutputRate()),
      probes_{Probe{SoftKeying(8), {}, 0}, Probe{SoftKeying(12), {}, 0},
              Probe{SoftKeying(18), {}, 0}, Probe{SoftKeying(26), {}, 0}},
      open_positions_(FramePositions("")),
      free_alphabet_(ShapesOf(kFreeTextAlphabet)) {}

double Receiver::Wpm() const {
    return unit_ ? 1.2 / Seconds(*unit_) : 0;
}

void Receiver::Push(std::span<const float> samples) {
    decimated_.clear();
    decimator_.Process(samples, decimated_);
    follower_.Process(decimated_, steps_);
    Decide();
}

void Receiver::Finish() {
    if (finished_) {
        return;
    }
    follower_.Flush(steps_);
    finished_ = true;
    Decide();
    EndTextLine();
}

std::vector<ReceivedLine> Receiver::TakeLines() {
    return std::exchange(lines_, {});
}

void Receiver::Decide() {
    if (!unit_ && !FindSpeed()) {
        return;
    }
    ExtendEvidence();
    FindWords();
    DecodeWords();
}

bool Receiver::FindSpeed() {
    const std::size_t context = probes_.back().keying.Context();
    const std::size_t ready =
        finished_ ? steps_.size() : std::max(steps_.size(), context) - context;
    for (Probe& probe : probes_) {
        if (ready > probe.computed) {
            probe.keying.Compute(steps_, probe.computed, ready, probe.llr);
            probe.computed = ready;
        }
    }
    const auto heard = static_cast<double>(ready);
    if (!finished_ && heard < probe_next_try_) {
        return false;
    }
    // Tries come often while the window fills, then less often: noise alone costs little.
    probe_next_try_ =
        heard + StepsOf(heard < StepsOf(kSpeedWindowSeconds) ? kSpeedRetrySeconds
                                                             : kSpeedWindowSeconds / 3);
    // Each probe looks at the keying through a different averaging time; the one whose
    // marks fall most clearly into dots and dashes has seen the speed best.
    const auto window = static_cast<std::size_t>(StepsOf(kSpeedWindowSeconds));
    std::optional<KeyingSpeed> best;
    for (Probe& probe : probes_) {
        const std::size_t length = std::min(window, probe.llr.size());
        const auto speed = EstimateKeyingSpeed(
            std::span<const float>(probe.llr.data() + probe.llr.size() - length, length),
            follower_.StepSeconds());
        if (speed && (!best || speed->fit > best->fit)) {
            best = speed;
        }
        if (probe.llr.size() > 2 * window) {
            probe.llr.erase(probe.llr.begin(),
                            probe.llr.end() - static_cast<std::ptrdiff_t>(window));
        }
    }
    if (!best) {
        return false;
    }
    unit_ = best->unit_steps;
    keying_.emplace(*unit_);
    search_.emplace(*unit_);
    probes_.clear();
    return true;
}

void Receiver::ExtendEvidence() {
    const std::size_t ready =
        finished_ ? steps_.size()
                  : std::max(steps_.size(), keying_->Context()) - keying_->Context();
    const std::size_t from = llr_.size();
    if (ready <= from) {
        return;
    }
    keying_->Compute(steps_, from, ready, llr_);
    for (std::size_t k = from; k < llr_.size(); ++k) {
        sums_.push_back(sums_.back() + llr_[k]);
    }
}

void Receiver::FindWords() {
    const KeyingEvidence evidence(sums_);
    const double unit = *unit_;
    const auto half = static_cast<std::size_t>(unit / 2);
    const std::size_t end = finished_ ? llr_.size() : std::max(llr_.size(), half) - half;
    for (; scanned_ < end; ++scanned_) {
        const auto k = static_cast<double>(scanned_);
        const bool mark = evidence.Sum(k - unit / 2, k + unit / 2) > 0;
        if (mark) {
            if (!in_word_) {
                in_word_ = true;
                word_start_ = k;
            }
            last_mark_ = k;
        } else if (in_word_ && k - last_mark_ >= kWordEndUnits * unit) {
            words_.emplace_back(word_start_, last_mark_);
            in_word_ = false;
        }
    }
    if (finished_ && in_word_) {
        words_.emplace_back(word_start_, last_mark_);
        in_word_ = false;
    }
}

void Receiver::Evaluate(Word& word) {
    if (word.generation == header_generation_) {
        return;
    }
    word.generation = header_generation_;
    word.frame = {};
    word.quality = 0;
    if (!RoomForFrame(word)) {
        return;
    }
    const KeyingEvidence evidence(sums_);
    // A frame ends where its word ends: one laid over a call sign ends inside the frame
    // that follows it.
    word_ends_.clear();
    for (const Word& other : words_) {
        word_ends_.push_back(other.end);
    }
    HeardSequence frame = search_->Frame(evidence, header_known_ ? positions_ : open_positions_,
                                         word.start, static_cast<double>(llr_.size()), word_ends_);
    if (!frame.found) {
        return;
    }
    // A frame search anchored where no frame starts still finds the frame after it, with
    // the first characters laid over noise: every header character must have been heard,
    // and nearly every other one.
    int unheard = 0;
    for (std::size_t k = 0; k < frame.characters.size(); ++k) {
        if (frame.characters[k].score <= 0) {
            if (static_cast<int>(k) < FrameHeaderLength()) {
                return;
            }
            ++unheard;
        }
    }
    const double per_character = frame.score / static_cast<double>(frame.characters.size());
    if (unheard > kUnheardCharacters || per_character < kFrameScorePerCharacter) {
        return;
    }
    const double end = frame.characters.back().end;
    // Free text over the same stretch explains any keying at least as well as a frame;
    // the grammar costs a frame little only where it is laid on a frame exactly.
    const HeardSequence free =
        search_->FreeText(evidence, free_alphabet_, frame.characters.front().start, end, true);
    if (free.score <= 0) {
        return;
    }
    word.quality = frame.score / free.score;
    if (word.quality >= (header_known_ ? kLeastQuality : kLeastOpenQuality)) {
        word.frame = std::move(frame);
    }
}

bool Receiver::Wins(std::size_t index) {
    Word& word = words_[index];
    Evaluate(word);
    if (!word.frame.found) {
        return false;
    }
    const double start = word.frame.characters.front().start;
    const double end = word.frame.characters.back().end;
    // Frames found from other words that overlap this one compete with it.
    for (std::size_t j = 0; j < words_.size(); ++j) {
        Word& other = words_[j];
        if (j == index || other.start > end || other.start + FrameReach() < start) {
            continue;
        }
        if (!finished_ && other.start + FrameReach() > static_cast<double>(llr_.size())) {
            continue;
        }
        Evaluate(other);
        if (other.frame.found && other.frame.characters.back().end > start &&
            other.quality > word.quality) {
            return false;
        }
    }
    return true;
}

double Receiver::FrameReach() const {
    return kFrameLineLength * 24 * *unit_;
}

bool Receiver::RoomForFrame(const Word& word) const {
    // Fading can split a frame into words; they follow each other closely.
    double end = word.end;
    for (const Word& next : words_) {
        if (next.start > word.start && next.start - end < kFadeGapUnits * *unit_) {
            end = std::max(end, next.end);
        }
    }
    return end - word.start >= kShortestFrameUnits * *unit_;
}

double Receiver::KeyedUnits(const HeardSequence& frame) {
    double units = kCharacterGapUnits * static_cast<double>(frame.characters.size() - 1);
    for (const HeardCharacter& character : frame.characters) {
        units += MorseShapeOf(character.character).length;
    }
    return units;
}

bool Receiver::LearnHeader() {
    for (std::size_t i = 0; i < words_.size(); ++i) {
        Word& word = words_[i];
        if (!finished_ && word.start + 2 * FrameReach() > static_cast<double>(llr_.size())) {
            break;
        }
        if (word.voted) {
            continue;
        }
        word.voted = true;
        if (Wins(i)) {
            vote_.Add(word.frame);
            heard_units_ += word.frame.characters.back().end - word.frame.characters.front().start;
            keyed_units_ += KeyedUnits(word.frame);
        }
    }
    if (auto header = vote_.Header()) {
        // The frames that taught the header also tell the keying speed more closely than
        // the lengths of single marks did.
        unit_ = heard_units_ / keyed_units_;
        keying_.emplace(*unit_);
        search_.emplace(*unit_);
        header_ = *header;
        header_known_ = true;
        ++header_generation_;
        positions_ = FramePositions(header_);
        return true;
    }
    return false;
}

void Receiver::DecodeWords() {
    const KeyingEvidence evidence(sums_);
    while (!words_.empty()) {
        const auto heard = static_cast<double>(llr_.size());
        // A frame starting here, and those it competes with, may not be complete yet.
        if (!finished_ && words_.front().start + 2 * FrameReach() > heard) {
            return;
        }
        if (!header_known_ && !LearnHeader() && !finished_ &&
            heard - words_.front().start < StepsOf(kHeaderWaitSeconds)) {
            return;
        }
        if (Wins(0)) {
            const HeardSequence frame = words_.front().frame;
            EndTextLine();
            ReceivedLine line;
            line.is_frame = true;
            line.text = frame.Text();
            line.start_seconds = Seconds(frame.characters.front().start);
            line.end_seconds = Seconds(frame.characters.back().end);
            for (const HeardCharacter& character : frame.characters) {
                line.confidence.push_back(character.confidence);
            }
            lines_.push_back(std::move(line));
            const double end = frame.characters.back().end;
            while (!words_.empty() && words_.front().start < end + *unit_) {
                words_.pop_front();
            }
            continue;
        }
        const Word word = words_.front();
        words_.pop_front();
        AddText(search_->FreeText(evidence, free_alphabet_, word.start, word.end));
    }
}

void Receiver::AddText(const HeardSequence& text) {
    bool first = true;
    for (const HeardCharacter& character : text.characters) {
        if (character.score < kTextCharacterScore) {
            continue;
        }
        if (!text_line_.text.empty() &&
            Seconds(character.start - text_line_last_) > kTextLineBreakSeconds) {
            EndTextLine();
        }
        if (text_line_.text.empty()) {
            text_line_.start_seconds = Seconds(character.start);
        } else if (first) {
            text_line_.text += ' ';
            text_line_.confidence.push_back(1);
        }
        first = false;
        text_line_.text += character.character;
        text_line_.confidence.push_back(character.confidence);
        text_line_.end_seconds = Seconds(character.end);
        text_line_last_ = character.end;
    }
}

void Receiver::EndTextLine() {
    if (!text_line_.text.empty()) {
        lines_.push_back(std::move(text_line_));
    }
    text_line_ = {};
}

}  // namespace selvano
