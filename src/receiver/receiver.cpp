#include "receiver/receiver.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <utility>

#include "decoder/frame_format.h"
#include "decoder/heard_uncertainty.h"
#include "receiver/frame_confidence.h"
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
// likelihood ratio of free text it reaches)...
constexpr double kLeastQuality = 0.96;
// ...and better than any frame found overlapping it.
// Characters of a frame that may sound no better than silence (deep fading).
constexpr int kUnheardCharacters = 5;
// No frame line is shorter than this (in dots): 24 character gaps of 3 and 25 characters
// of at least one, less a little for jitter.
constexpr double kShortestFrameUnits = 90;
// Words this close together (in dots) may be one frame split by a fade.
constexpr double kFadeGapUnits = 40;
// A frame may also start after a key-up this long (in dots; a character gap is 3) within
// this reach of its word's start (about three characters).
constexpr double kLaterStartGapUnits = 2.5;
constexpr double kLaterStartReachUnits = 30;
// Free-text characters scoring less than this are noise, not text.
constexpr double kTextCharacterScore = 2;
// A word's end is ripe for an early frame once this much key-up after it has been heard
// (in dots): the frame search looks that far past a frame for keying that would extend it.
constexpr double kRipeUnits = 5;
// Before the header is known, a frame comes out early only when each of its characters is
// at least this likely among those its position allows.
constexpr float kSureConfidence = 0.9F;
// Frames differ in length by their characters; one is rarely shorter than this share of
// another.
constexpr double kFullFrameShare = 0.8;
// Words long enough for a frame in which an expected header finds none, after which it is
// given up.
constexpr int kExpectedHeaderMisses = 3;
// Evidence kept before the oldest word still undecided (in dots): the searches from a word
// look a dot or two before its start.
constexpr double kKeptBeforeWordUnits = 4;
// The tone follower's delay listening live, once the speed is known: the tone has been
// followed through seconds of keying and barely moves over the second its usual delay
// would look ahead.
constexpr double kSteadyToneDelaySeconds = 0;
// A character whose evidence per dot of key-down is below this share of the frame's median
// character was heard in a fade's trough, far below the level the rest of the frame had.
constexpr double kFadedShare = 1.0 / 8;
// A character is replaced by the one loose keying fits better when its fit leads by this
// much (nats of likelihood ratio).
constexpr double kLooseLead = 2;
// How likely the header a frame is searched with is its own, before its keying is heard.
constexpr float kExpectedHeader = 0.9F;
// Where the receiver hears a rate it does not, so that nothing it builds is out of bounds.
double HearableRate(double rate) {
    return std::isnan(rate) ? kLowestSampleRate
                            : std::clamp(rate, kLowestSampleRate, kHighestSampleRate);
}

std::string RateText(double rate) {
    std::ostringstream text;
    text << std::setprecision(12) << rate;
    return text.str();
}

// Dropped steps are given back in slices no smaller than this.
constexpr std::size_t kTrimSlice = 4096;

template <typename T>
void DropFront(std::vector<T>& values, std::size_t& origin, std::size_t keep_from) {
    if (keep_from <= origin) {
        return;
    }
    const std::size_t drop = std::min(keep_from - origin, values.size());
    if (drop >= kTrimSlice && 2 * drop >= values.size()) {
        values.erase(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(drop));
        origin += drop;
    }
}

}  // namespace

std::string SampleRateProblem(double rate) {
    if (!(rate >= kLowestSampleRate)) {
        return "its sample rate of " + RateText(rate) +
               " Hz is too low to carry the beacon's tone (at least " +
               RateText(kLowestSampleRate) + " Hz is needed)";
    }
    if (rate > kHighestSampleRate) {
        return "its sample rate of " + RateText(rate) + " Hz is too high for sound (at most " +
               RateText(kHighestSampleRate) + " Hz is heard)";
    }
    return {};
}

float ReceivedLine::LowestConfidence() const {
    return confidence.empty() ? 0 : *std::min_element(confidence.begin(), confidence.end());
}

Receiver::Receiver(double sample_rate, Latency latency, std::string_view expected_header)
    : Receiver(sample_rate, latency, expected_header, Beside{}) {
    if (!deaf_) {
        beside_.reset(new Receiver(sample_rate, latency, expected_header, Beside{}));
    }
}

Receiver::Receiver(double sample_rate, Latency latency, std::string_view expected_header, Beside)
    : latency_(latency),
      deaf_(!SampleRateProblem(sample_rate).empty()),
      decimator_(HearableRate(sample_rate)),
      follower_(decimator_.OutputRate()),
      probes_{Probe{SoftKeying(8), {}, 0}, Probe{SoftKeying(12), {}, 0},
              Probe{SoftKeying(18), {}, 0}, Probe{SoftKeying(26), {}, 0}},
      open_positions_(FramePositions("")),
      free_alphabet_(ShapesOf(kFreeTextAlphabet)) {
    if (expected_header.size() == HeaderLength() &&
        std::all_of(expected_header.begin(), expected_header.end(),
                    [](char c) { return kFreeTextAlphabet.find(c) != std::string_view::npos; })) {
        header_ = expected_header;
        header_known_ = true;
        header_expected_ = true;
        positions_ = FramePositions(header_);
    }
}

double Receiver::Wpm() const {
    const Receiver& beacon = Beacon();
    return beacon.unit_ ? 1.2 / beacon.Seconds(*beacon.unit_) : 0;
}

void Receiver::Push(std::span<const float> samples) {
    if (deaf_) {
        return;
    }
    // One sample that is not a number would spread through every running estimate and
    // deafen the receiver for the rest of the audio; a huge one would overflow them.
    clean_.assign(samples.begin(), samples.end());
    for (float& sample : clean_) {
        if (!std::isfinite(sample)) {
            sample = 0;
            ++non_finite_;
        } else if (std::abs(sample) > kLargestSample) {
            sample = std::copysign(kLargestSample, sample);
            ++clipped_;
        }
    }
    decimated_.clear();
    decimator_.Process(clean_, decimated_);
    Hear(decimated_);
    if (beside_) {
        beside_->follower_.Avoid(follower_.ToneHz());
        beside_->Hear(decimated_);
    }
}

void Receiver::Hear(std::span<const float> decimated) {
    follower_.Process(decimated, steps_);
    Decide();
    Trim();
}

void Receiver::Finish() {
    if (finished_) {
        return;
    }
    follower_.Flush(steps_);
    finished_ = true;
    Decide();
    EndTextLine();
    if (beside_) {
        beside_->Finish();
    }
}

std::vector<ReceivedLine> Receiver::TakeLines() {
    std::vector<ReceivedLine> lines;
    if (!beside_) {
        lines = std::exchange(lines_, {});
    } else {
        Merge(lines, std::exchange(lines_, {}), beside_->TakeLines());
    }
    return lines;
}

void Receiver::Merge(std::vector<ReceivedLine>& lines, std::vector<ReceivedLine> own,
                     std::vector<ReceivedLine> beside) {
    const auto count_frames = [](const std::vector<ReceivedLine>& chain) {
        return static_cast<std::size_t>(std::count_if(
            chain.begin(), chain.end(), [](const ReceivedLine& line) { return line.is_frame; }));
    };
    own_frames_ += count_frames(own);
    beside_frames_ += count_frames(beside);
    // Frames come from either chain (the beacon may move to the other one's tone between
    // passes); free text only from the chain hearing the beacon, as the other one hears a
    // station whose keying is nothing of the beacon's.
    // The other chain's frames must carry the beacon's header once it is known: a chain
    // on a keying sideband of the beacon can hear its frames with a character changed.
    const bool beside_is_beacon = beside_frames_ > own_frames_;
    const Receiver& beacon_chain = Beacon();
    for (auto* chain : {&own, &beside}) {
        const bool beacon = (chain == &beside) == beside_is_beacon;
        for (ReceivedLine& line : *chain) {
            const bool given = !line.is_frame ? beacon
                                              : (beacon || !beacon_chain.header_known_ ||
                                                 line.text.starts_with(beacon_chain.header_)) &&
                                                    !Repeats(line, beacon);
            if (given) {
                lines.push_back(std::move(line));
            }
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const ReceivedLine& a, const ReceivedLine& b) {
        return a.start_seconds < b.start_seconds;
    });
}

bool Receiver::Repeats(const ReceivedLine& frame, bool from_beacon) {
    // Both chains can hear the beacon for a while, until the one beside lets go of the tone
    // the first one follows: the same frame then comes out of both, at the same time. One
    // beacon keys one frame at a time: the other chain's frame over a frame given is the
    // same one, heard worse.
    constexpr std::size_t kRemembered = 8;
    constexpr double kSameTimeSeconds = 1;
    for (const ReceivedLine& given : recent_frames_) {
        if (given.text == frame.text &&
            std::abs(given.start_seconds - frame.start_seconds) < kSameTimeSeconds) {
            return true;
        }
        if (!from_beacon && given.start_seconds < frame.end_seconds &&
            frame.start_seconds < given.end_seconds) {
            return true;
        }
    }
    recent_frames_.push_back(frame);
    if (recent_frames_.size() > kRemembered) {
        recent_frames_.pop_front();
    }
    return false;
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
    const std::size_t total = steps_origin_ + steps_.size();
    const std::size_t ready = finished_ ? total : std::max(total, context) - context;
    for (Probe& probe : probes_) {
        if (ready > probe.computed) {
            probe.keying.Compute(steps_, probe.computed - steps_origin_, ready - steps_origin_,
                                 probe.llr);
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
    if (latency_ == Latency::Live) {
        // From here frames come out as they end: the keying is wanted soon.
        follower_.ShortenDelay(kSteadyToneDelaySeconds, steps_);
    }
    // The evidence starts with the oldest step still held.
    sums_origin_ = steps_origin_;
    scanned_ = steps_origin_;
    return true;
}

void Receiver::ExtendEvidence() {
    const std::size_t total = steps_origin_ + steps_.size();
    const std::size_t ready =
        finished_ ? total : std::max(total, keying_->Context()) - keying_->Context();
    const auto from = static_cast<std::size_t>(Heard());
    if (ready <= from) {
        return;
    }
    llr_.clear();
    keying_->Compute(steps_, from - steps_origin_, ready - steps_origin_, llr_);
    for (float ratio : llr_) {
        sums_.push_back(sums_.back() + ratio);
    }
}

void Receiver::FindWords() {
    const KeyingEvidence evidence = Evidence();
    const double unit = *unit_;
    const auto half = static_cast<std::size_t>(unit / 2);
    const auto heard = static_cast<std::size_t>(Heard());
    const std::size_t end = finished_ ? heard : std::max(heard, half) - half;
    for (; scanned_ < end; ++scanned_) {
        const auto k = static_cast<double>(scanned_);
        const bool mark = evidence.Sum(k - unit / 2, k + unit / 2) > 0;
        if (mark) {
            if (!in_word_) {
                in_word_ = true;
                word_start_ = k;
            } else if (k - last_mark_ >= kLaterStartGapUnits * unit &&
                       k - word_start_ <= kLaterStartReachUnits * unit) {
                // Noise keyed just before a frame joins its word: the frame may also start
                // after one of the first key-ups as long as a character gap.
                word_starts_.push_back(k);
            }
            last_mark_ = k;
        } else if (in_word_ && k - last_mark_ >= kWordEndUnits * unit) {
            CloseWord();
        }
    }
    if (finished_ && in_word_) {
        CloseWord();
    }
    Ripen();
}

void Receiver::CloseWord() {
    Word& word = words_.emplace_back(word_start_, last_mark_);
    word.later_starts = std::move(word_starts_);
    word_starts_.clear();
    ++words_closed_;
    in_word_ = false;
}

void Receiver::Ripen() {
    const std::size_t first = words_closed_ - words_.size();
    while (
        words_ripe_ < words_closed_ &&
        (words_ripe_ < first || words_[words_ripe_ - first].end + kRipeUnits * *unit_ <= Heard())) {
        if (words_ripe_ >= first && HoldsFrame(words_[words_ripe_ - first])) {
            ++frame_ends_ripe_;
        }
        ++words_ripe_;
    }
}

void Receiver::Evaluate(Word& word) {
    const bool ripe = Ripe(word);
    const bool complete = finished_ || word.start + FrameReach() <= Heard();
    // A frame found on part of the audio is looked for again once all of it is in.
    if (word.generation == header_generation_ && word.complete == complete &&
        (complete || word.ripe == ripe)) {
        return;
    }
    word.generation = header_generation_;
    word.ripe = ripe;
    word.complete = complete;
    // A frame ends where a word ends: one laid over a call sign ends inside the frame that
    // follows it. Before all the audio a frame from here may reach is in, only a frame
    // keyed as this one word is looked for, once the word space after it is heard: what
    // comes later cannot change it. One split by fading waits for all its audio.
    word_ends_.clear();
    if (word.complete) {
        for (const Word& other : words_) {
            word_ends_.push_back(other.end);
        }
    } else if (ripe && HoldsFrame(word)) {
        word_ends_.push_back(word.end);
    }
    Search(word, word_ends_);
}

void Receiver::Search(Word& word, std::span<const double> ends) {
    word.frame = {};
    word.quality = 0;
    if (ends.empty() || !RoomForFrame(word)) {
        return;
    }
    SearchFrom(word, word.start, ends);
    // Only once the header is known: before, a frame laid from a later start a character
    // or two into the one keyed, with noise after it as its last characters, can sound
    // better than the frame itself.
    if (header_known_) {
        for (double start : word.later_starts) {
            SearchFrom(word, start, ends);
        }
    }
    if (word.quality < kLeastQuality) {
        word.frame = {};
    }
}

void Receiver::SearchFrom(Word& word, double start, std::span<const double> ends) {
    const KeyingEvidence evidence = Evidence();
    // Where the header is known, a word that does not start with it is no frame: a cheap
    // look at the header alone spares the search of the whole frame.
    if (header_known_) {
        const std::span<const std::vector<MorseShape>> header(positions_.data(), header_.size());
        const std::vector<HeardSequence> heads = search_->Frame(evidence, header, start, Heard());
        if (heads.empty() ||
            !std::all_of(heads.front().characters.begin(), heads.front().characters.end(),
                         [](const HeardCharacter& c) { return c.score > 0; })) {
            return;
        }
        // Any keying sounds better than silence: a header only expected must also be what
        // is heard there without it.
        if (header_expected_ &&
            search_->FreeText(evidence, free_alphabet_, start, heads.front().characters.back().end)
                    .Text() != header_) {
            return;
        }
    }
    std::vector<HeardSequence> frames = search_->Frame(evidence, Positions(), start, Heard(), ends);
    frame_ends_.clear();
    for (const HeardSequence& frame : frames) {
        frame_ends_.push_back(frame.characters.back().end);
    }
    // Free text over the same stretch explains any keying at least as well as a frame;
    // the grammar costs a frame little only where it is laid on a frame exactly.
    const std::vector<double> free =
        search_->FreeTextScores(evidence, free_alphabet_, start, frame_ends_);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        if (!Heard(frames[f]) || free[f] <= 0) {
            continue;
        }
        const double quality = frames[f].score / free[f];
        if (quality > word.quality) {
            word.quality = quality;
            word.frame = std::move(frames[f]);
        }
    }
}

bool Receiver::Ripe(const Word& word) const {
    return word.end + kRipeUnits * *unit_ <= Heard();
}

bool Receiver::HoldsFrame(const Word& word) const {
    return word.end - word.start >= kShortestFrameUnits * *unit_;
}

bool Receiver::Heard(const HeardSequence& frame) {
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
    const double per_character = frame.score / static_cast<double>(frame.characters.size());
    return unheard <= kUnheardCharacters && per_character >= kFrameScorePerCharacter;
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
        if (!finished_ && other.start + FrameReach() > Heard()) {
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
        if (!finished_ && word.start + 2 * FrameReach() > Heard()) {
            break;
        }
        if (word.voted) {
            continue;
        }
        if (Wins(i)) {
            Vote(word);
        }
        word.voted = true;
    }
    return AdoptVotedHeader();
}

void Receiver::Vote(const Word& word) {
    vote_.Add(word.frame);
    heard_units_ += word.frame.characters.back().end - word.frame.characters.front().start;
    keyed_units_ += KeyedUnits(word.frame);
}

bool Receiver::AdoptVotedHeader() {
    const std::optional<std::string> header = vote_.Header();
    if (!header) {
        return false;
    }
    // The frames that taught the header also tell the keying speed more closely than the
    // lengths of single marks did.
    unit_ = heard_units_ / keyed_units_;
    keying_.emplace(*unit_);
    search_.emplace(*unit_);
    header_ = *header;
    header_known_ = true;
    header_expected_ = false;
    ++header_generation_;
    positions_ = FramePositions(header_);
    return true;
}

void Receiver::DecodeWords() {
    while (!words_.empty()) {
        // A frame starting here, and those it competes with, may not be complete yet.
        if (!finished_ && words_.front().start + 2 * FrameReach() > Heard()) {
            if (latency_ == Latency::Live && TakeEarlyFrame()) {
                continue;
            }
            return;
        }
        if (!header_known_ && !LearnHeader() && !finished_ &&
            Heard() - words_.front().start < StepsOf(kHeaderWaitSeconds)) {
            return;
        }
        if (header_expected_ && !Wins(0) && HoldsFrame(words_.front())) {
            // No word is given up as text while the header expected may be wrong: held until
            // a frame confirms it, or until enough of them show it wrong and the header is
            // learned from the pass after all.
            if (ExpectedHeaderMisses() < kExpectedHeaderMisses && !finished_ &&
                Heard() - words_.front().start < StepsOf(kHeaderWaitSeconds)) {
                return;
            }
            header_.clear();
            header_known_ = false;
            header_expected_ = false;
            ++header_generation_;
            continue;
        }
        if (Wins(0)) {
            TakeFrame();
        } else {
            TakeText();
        }
    }
}

int Receiver::ExpectedHeaderMisses() {
    // Words long enough for a frame, with all the audio a frame from them may reach, that
    // the expected header finds none in.
    int misses = 0;
    for (std::size_t i = 0; i < words_.size(); ++i) {
        if (words_[i].start + 2 * FrameReach() > Heard()) {
            break;
        }
        misses += HoldsFrame(words_[i]) && !Wins(i) ? 1 : 0;
    }
    return misses;
}

bool Receiver::TakeEarlyFrame() {
    // A frame can only have become complete where a word end has ripened.
    if (early_look_ == frame_ends_ripe_) {
        return false;
    }
    // The first word starting with a clear header whose frame has ended and beats every
    // complete frame overlapping it is taken. The words before it are searched first for a
    // frame ending before it (a weak one, or one split by fading); those without one are
    // text, as no frame from them can beat it: one still incomplete would lie across its
    // word space.
    for (std::size_t i = 0; i < words_.size(); ++i) {
        if (!StartsWithClearHeader(words_[i]) || !Wins(i) || !SureEnough(words_[i].frame)) {
            continue;
        }
        const double next = words_[i].frame.characters.front().start;
        for (std::size_t j = 0; j < i; ++j) {
            std::vector<double> ends;
            for (std::size_t k = j; k < i; ++k) {
                ends.push_back(words_[k].end);
            }
            Search(words_[j], ends);
            words_[j].generation = -1;  // a search of its own: evaluated afresh when asked
            if (words_[j].frame.found && words_[j].frame.characters.back().end < next) {
                if (!SureEnough(words_[j].frame)) {
                    early_look_ = frame_ends_ripe_;
                    return false;
                }
                i = j;
                break;
            }
            // Before the header is known, a word as long as a frame may hold one behind
            // noise keyed just ahead of it, which the header will find: it is not given up
            // as text. (A frame cut by the start of the audio is shorter.)
            if (!header_known_ &&
                words_[j].end - words_[j].start >=
                    kFullFrameShare * (words_[i].frame.characters.back().end -
                                       words_[i].frame.characters.front().start)) {
                early_look_ = frame_ends_ripe_;
                return false;
            }
        }
        for (; i > 0; --i) {
            TakeText();
        }
        TakeFrame();
        return true;
    }
    early_look_ = frame_ends_ripe_;
    return false;
}

bool Receiver::SureEnough(const HeardSequence& frame) {
    // Before the header is known nothing but the grammar of the fields checks a frame, and
    // a frame taken teaches the header: only one heard clearly throughout, whose keying
    // holds as many characters without the grammar (no noise ahead of it squeezed into its
    // characters), is taken before the audio after it is in.
    if (header_known_) {
        return true;
    }
    if (!std::all_of(frame.characters.begin(), frame.characters.end(),
                     [](const HeardCharacter& c) { return c.confidence >= kSureConfidence; })) {
        return false;
    }
    const HeardSequence free = search_->FreeText(
        Evidence(), free_alphabet_, frame.characters.front().start, frame.characters.back().end);
    return free.characters.size() == frame.characters.size();
}

bool Receiver::StartsWithClearHeader(Word& word) {
    if (word.header_generation != header_generation_) {
        word.header_generation = header_generation_;
        const std::span<const std::vector<MorseShape>> header(Positions().data(), HeaderLength());
        const auto score_from = [&](double start) {
            const std::vector<HeardSequence> heads =
                search_->Frame(Evidence(), header, start, Heard());
            word.header_score =
                std::max(word.header_score, heads.empty() ? 0 : heads.front().score);
        };
        word.header_score = 0;
        score_from(word.start);
        if (header_known_) {
            for (double start : word.later_starts) {
                score_from(start);
            }
        }
    }
    return word.header_score >= kFrameScorePerCharacter * static_cast<double>(HeaderLength());
}

void Receiver::TakeFrame() {
    const HeardSequence frame = words_.front().frame;
    // Listening live, frames come out before the header is learned: they teach it.
    if ((!header_known_ || header_expected_) && !words_.front().voted) {
        Vote(words_.front());
        AdoptVotedHeader();
    }
    EndTextLine();
    ReceivedLine line;
    line.is_frame = true;
    line.text = frame.Text();
    line.start_seconds = Seconds(frame.characters.front().start);
    line.end_seconds = Seconds(frame.characters.back().end);
    // The search keys each character with one dot length and one start: a hand or a worn
    // keyer that runs single elements long or short can make one character sound like
    // another to it (a 0 like a 1). Before a frame goes out each character is fitted again,
    // element by element, between its neighbours: a clearly better loose fit replaces it,
    // and is marked. One kept goes out as surely as both fits find it: one that loose
    // keying could have made of another is marked, though the search's timing found it
    // certain.
    for (std::size_t k = 0; k < frame.characters.size(); ++k) {
        const HeardCharacter& character = frame.characters[k];
        const double before =
            k > 0 ? frame.characters[k - 1].end : character.start - kCharacterGapUnits * *unit_;
        const double after = k + 1 < frame.characters.size()
                                 ? frame.characters[k + 1].start
                                 : character.end + kCharacterGapUnits * *unit_;
        const LooseChoice loose =
            search_->ReweighLoosely(Evidence(), Positions()[k], character, before, after);
        if (loose.character != character.character && loose.lead >= kLooseLead) {
            // Marked whatever the fits say: the frame's own timing heard another character
            // here, and in keying loose enough to need a repair, other characters may be
            // misheard as surely as this one was.
            HeardCharacter replaced = character;
            replaced.character = loose.character;
            line.text[k] = loose.character;
            line.confidence.push_back(std::min(
                {loose.confidence, search_->Confidence(Evidence(), Positions()[k], replaced),
                 std::nextafter(kUncertainConfidence, 0.0F)}));
        } else {
            line.confidence.push_back(std::min(character.confidence, loose.heard_confidence));
        }
    }
    // Where the tone had faded far below its level in the rest of the frame, the noise is
    // weighed against a level the fade took away: a character heard there can sound sure
    // and be another one, so it is marked.
    const std::vector<bool> faded = HeardInFade(frame);
    for (std::size_t k = 0; k < faded.size(); ++k) {
        if (faded[k]) {
            line.confidence[k] =
                std::min(line.confidence[k], std::nextafter(kUncertainConfidence, 0.0F));
        }
    }
    // Where the frames never agreed on a header, each frame's header is only what it
    // sounded like: as sure as the frames heard agree on it.
    if (!header_known_) {
        for (std::size_t k = 0; k < HeaderLength(); ++k) {
            line.confidence[k] = std::min(line.confidence[k], vote_.Agreement(k, line.text[k]));
        }
    }
    // A header learned from the pass (or remembered from earlier ones) is what frames are
    // searched with, so the search hears it in each of them for certain; yet a few frames
    // heard badly can teach a wrong one, which every later frame would carry as sure. Each
    // frame's header goes out as surely as its own keying, heard among every character,
    // leaves the header expected: a fade over it leaves the header about as sure as
    // expected, keying that clearly sounds like another character does not.
    if (header_known_) {
        for (std::size_t k = 0; k < HeaderLength(); ++k) {
            const float alone =
                search_->Confidence(Evidence(), open_positions_[k], frame.characters[k]);
            line.confidence[k] =
                std::min(line.confidence[k],
                         ConfidenceExpected(alone, kExpectedHeader, open_positions_[k].size()));
        }
    }
    CarryFrameDoubt(line.confidence);
    lines_.push_back(std::move(line));
    const double end = frame.characters.back().end;
    while (!words_.empty() && words_.front().start < end + *unit_) {
        words_.pop_front();
    }
}

std::vector<bool> Receiver::HeardInFade(const HeardSequence& frame) {
    // The header's characters are judged by the vote, or fixed once it is known: only the
    // others are judged here.
    std::vector<double> per_dot;
    for (const HeardCharacter& character : frame.characters) {
        const MorseShape shape = MorseShapeOf(character.character);
        double keyed = 0;
        for (int m = 0; m < shape.mark_count; ++m) {
            keyed += shape.marks[static_cast<std::size_t>(m)].end -
                     shape.marks[static_cast<std::size_t>(m)].start;
        }
        per_dot.push_back(keyed > 0 ? character.score / keyed : 0);
    }
    std::vector<double> sorted = per_dot;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    std::vector<bool> faded(per_dot.size(), false);
    for (std::size_t k = HeaderLength(); k < per_dot.size(); ++k) {
        faded[k] = per_dot[k] < kFadedShare * *middle;
    }
    return faded;
}

void Receiver::TakeText() {
    const Word word = words_.front();
    words_.pop_front();
    AddText(search_->FreeText(Evidence(), free_alphabet_, word.start, word.end));
}

void Receiver::Trim() {
    // Before the speed is known, the probes look at the last two speed windows.
    const std::size_t total = steps_origin_ + steps_.size();
    if (!unit_) {
        const std::size_t context = probes_.back().keying.Context();
        const auto kept = static_cast<std::size_t>(2 * StepsOf(kSpeedWindowSeconds)) + 2 * context;
        DropFront(steps_, steps_origin_, std::max(total, kept) - kept);
        return;
    }
    // After it, the keying is computed on from the last step with evidence...
    const auto heard = static_cast<std::size_t>(Heard());
    const std::size_t context = 2 * keying_->Context();
    DropFront(steps_, steps_origin_, std::max(heard, context) - context);
    // ...and the words still undecided are all that is looked back at.
    double oldest = static_cast<double>(scanned_);
    if (in_word_) {
        oldest = std::min(oldest, word_start_);
    }
    if (!words_.empty()) {
        oldest = std::min(oldest, words_.front().start);
    }
    oldest -= kKeptBeforeWordUnits * *unit_;
    if (oldest > 0) {
        DropFront(sums_, sums_origin_, static_cast<std::size_t>(oldest));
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
