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
constexpr double kHeaderWaitSeconds = 120;
// Free text separated by more than this starts a new line.
constexpr double kTextLineBreakSeconds = 3;
// A frame is taken when its characters are heard this surely on average (nats of
// likelihood ratio against no signal per character)...
constexpr double kFrameScorePerCharacter = 3.5;
// ...and while the header is not learned, only when far more sure.
constexpr double kOpenFrameScorePerCharacter = 7;
// Characters of a frame that may sound no better than silence (deep fading).
constexpr int kUnheardCharacters = 3;
// No frame line is shorter than this (in dots): 24 character gaps of 3 and 25 characters
// of at least one, less a little for jitter.
constexpr double kShortestFrameUnits = 90;
// A frame's last key-up lies this close (in dots) to the end of a word.
constexpr double kFrameEndUnits = 2;
// How much better free text may explain a frame's stretch (share of its score, plus nats).
constexpr double kFreeTextShare = 0.1;
constexpr double kFreeTextSlack = 25;
// Free-text characters scoring less than this are noise, not text.
constexpr double kTextCharacterScore = 2;

}  // namespace

float ReceivedLine::LowestConfidence() const {
    return confidence.empty() ? 0 : *std::min_element(confidence.begin(), confidence.end());
}

Receiver::Receiver(double sample_rate)
    : decimator_(sample_rate),
      follower_(decimator_.OutputRate()),
      probe_(kSpeedProbeUnitSteps),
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
    const std::size_t ready =
        finished_ ? steps_.size() : std::max(steps_.size(), probe_.Context()) - probe_.Context();
    if (ready > probe_llr_.size()) {
        probe_.Compute(steps_, probe_llr_.size(), ready, probe_llr_);
    }
    const auto heard = static_cast<double>(probe_llr_.size());
    if (!finished_ && heard < probe_next_try_) {
        return false;
    }
    probe_next_try_ = heard + StepsOf(kSpeedRetrySeconds);
    const auto window = static_cast<std::size_t>(StepsOf(kSpeedWindowSeconds));
    const std::span<const float> recent(
        probe_llr_.data() + probe_llr_.size() - std::min(window, probe_llr_.size()),
        std::min(window, probe_llr_.size()));
    const auto first = EstimateUnitSteps(recent, follower_.StepSeconds());
    if (!first) {
        if (probe_llr_.size() > 2 * window) {
            probe_llr_.erase(probe_llr_.begin(),
                             probe_llr_.end() - static_cast<std::ptrdiff_t>(window));
        }
        return false;
    }
    // A second look, averaged over half the dot just found, sees weak marks more surely.
    SoftKeying matched(*first);
    std::vector<float> matched_llr;
    const std::size_t from = ready - recent.size();
    matched.Compute(steps_, from, ready, matched_llr);
    unit_ = EstimateUnitSteps(matched_llr, follower_.StepSeconds()).value_or(*first);
    keying_.emplace(*unit_);
    search_.emplace(*unit_);
    probe_llr_ = {};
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
            words_.push_back({word_start_, last_mark_});
            in_word_ = false;
        }
    }
    if (finished_ && in_word_) {
        words_.push_back({word_start_, last_mark_});
        in_word_ = false;
    }
}

bool Receiver::AcceptFrame(const HeardSequence& frame) {
    if (!frame.found) {
        return false;
    }
    const double per_character = frame.score / static_cast<double>(frame.characters.size());
    if (per_character < (header_known_ ? kFrameScorePerCharacter : kOpenFrameScorePerCharacter)) {
        return false;
    }
    // A frame search anchored where no frame starts still finds the frame after it, with
    // the first characters laid over noise: every header character must have been heard,
    // and nearly every other one.
    int unheard = 0;
    for (std::size_t k = 0; k < frame.characters.size(); ++k) {
        if (frame.characters[k].score <= 0) {
            if (static_cast<int>(k) < FrameHeaderLength()) {
                return false;
            }
            ++unheard;
        }
    }
    if (unheard > kUnheardCharacters) {
        return false;
    }
    // A frame ends where its word ends: one laid over a call sign ends inside the frame
    // that follows it.
    const double end = frame.characters.back().end;
    const bool ends_word = std::any_of(words_.begin(), words_.end(), [&](const Word& word) {
        return std::abs(word.end - end) <= kFrameEndUnits * *unit_;
    });
    if (!ends_word) {
        return false;
    }
    // Free text over the same stretch explains any keying at least as well as a frame; a
    // frame laid over other text (a call sign and the frame after it) explains it far worse.
    const HeardSequence free =
        search_->FreeText(KeyingEvidence(sums_), free_alphabet_, frame.characters.front().start,
                          frame.characters.back().end, true);
    return frame.score >= free.score * (1 - kFreeTextShare) - kFreeTextSlack;
}

bool Receiver::LearnHeader() {
    const KeyingEvidence evidence(sums_);
    const double reach = 2 * kFrameLineLength * 24 * *unit_;
    double covered = -1;
    for (Word& word : words_) {
        if (word.start < covered) {
            continue;
        }
        if (!finished_ && word.start + reach > static_cast<double>(llr_.size())) {
            break;
        }
        if (word.voted || word.end - word.start < kShortestFrameUnits * *unit_) {
            continue;
        }
        word.voted = true;
        const HeardSequence frame =
            search_->Frame(evidence, open_positions_, word.start, static_cast<double>(llr_.size()));
        if (AcceptFrame(frame)) {
            vote_.Add(frame);
            covered = frame.characters.back().end;
        }
    }
    if (auto header = vote_.Header()) {
        header_ = *header;
        header_known_ = true;
        positions_ = FramePositions(header_);
        return true;
    }
    return false;
}

void Receiver::DecodeWords() {
    const KeyingEvidence evidence(sums_);
    const double unit = *unit_;
    const double frame_reach = kFrameLineLength * 24 * unit;
    while (!words_.empty()) {
        const Word word = words_.front();
        const auto heard = static_cast<double>(llr_.size());
        if (!finished_ && word.start + frame_reach > heard) {
            return;  // a frame starting here may not be complete yet
        }
        if (!header_known_ && !LearnHeader() && !finished_ &&
            heard - word.start < StepsOf(kHeaderWaitSeconds)) {
            return;
        }
        const bool frame_long = word.end - word.start >= kShortestFrameUnits * unit;
        const HeardSequence frame =
            frame_long ? search_->Frame(evidence, header_known_ ? positions_ : open_positions_,
                                        word.start, heard)
                       : HeardSequence{};
        if (AcceptFrame(frame)) {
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
            while (!words_.empty() && words_.front().start < end + unit) {
                words_.pop_front();
            }
            continue;
        }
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
