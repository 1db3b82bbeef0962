#include "receiver/frame_grammar.h"

#include <algorithm>

#include "decoder/frame_format.h"

namespace selvano {

namespace {

constexpr std::string_view kDecimalDigits = "0123456789";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr int kFramesToAgree = 3;
constexpr float kAgreement = 0.6F;  // share of the weight the winner of each position needs
// Under deep fading many frames are heard with their header in a trough, or from a word
// that starts inside a frame after a fade, where the header's place holds the frame's
// middle: each position then has no clear winner. The same whole header heard in this
// many frames, and in more of them than any other, is still the header: noise, and frames
// read from their middle, rarely lay the same three characters down again and again.
constexpr int kFramesWithTheWholeHeader = 3;

}  // namespace

int FrameHeaderLength() {
    int first = kFrameLineLength + 1;
    for (const FrameField& field : kFrameFields) {
        first = std::min(first, field.first);
    }
    return first - 1;
}

std::vector<std::vector<MorseShape>> FramePositions(std::string_view header) {
    const int header_length = FrameHeaderLength();
    std::vector<std::vector<MorseShape>> positions(kFrameLineLength, ShapesOf(kHexDigits));
    for (const FrameField& field : kFrameFields) {
        if (field.conversion == Conversion::DecimalDigit) {
            for (int p = field.first; p < field.first + field.length; ++p) {
                positions[static_cast<std::size_t>(p - 1)] = ShapesOf(kDecimalDigits);
            }
        }
    }
    for (int p = 0; p < header_length; ++p) {
        positions[static_cast<std::size_t>(p)] =
            header.empty() ? ShapesOf(kFreeTextAlphabet)
                           : ShapesOf(header.substr(static_cast<std::size_t>(p), 1));
    }
    return positions;
}

void HeaderVote::Add(const HeardSequence& frame) {
    const auto length = static_cast<std::size_t>(FrameHeaderLength());
    weights_.resize(length, std::array<float, 128>{});
    counts_.resize(length, std::array<int, 128>{});
    for (std::size_t p = 0; p < length && p < frame.characters.size(); ++p) {
        const HeardCharacter& heard = frame.characters[p];
        weights_[p][static_cast<unsigned char>(heard.character) & 127U] += heard.confidence;
        ++counts_[p][static_cast<unsigned char>(heard.character) & 127U];
    }
    if (frame.characters.size() >= length) {
        std::string whole;
        for (std::size_t p = 0; p < length; ++p) {
            whole += frame.characters[p].character;
        }
        ++whole_headers_[whole];
    }
    ++frames_;
}

void HeaderVote::Add(std::string_view frame_line) {
    HeardSequence frame;
    for (char c : frame_line) {
        frame.characters.push_back({.character = c, .confidence = 1});
    }
    Add(frame);
}

float HeaderVote::Agreement(std::size_t p, char character) const {
    if (p >= weights_.size()) {
        return 1;
    }
    float total = 0;
    for (float weight : weights_[p]) {
        total += weight;
    }
    const float own = weights_[p][static_cast<unsigned char>(character) & 127U];
    return total > 0 ? own / total : 1;
}

std::optional<std::string> HeaderVote::Header() const {
    if (frames_ < kFramesToAgree) {
        return std::nullopt;
    }
    if (std::optional<std::string> header = PositionsAgree()) {
        return header;
    }
    return WholeHeadersAgree();
}

std::optional<std::string> HeaderVote::PositionsAgree() const {
    std::string header;
    for (std::size_t p = 0; p < weights_.size(); ++p) {
        const auto& position = weights_[p];
        const auto winner = std::max_element(position.begin(), position.end());
        float total = 0;
        for (float weight : position) {
            total += weight;
        }
        if (*winner < kAgreement * total) {
            return std::nullopt;
        }
        // A character heard surely in a few frames, where noise keyed just ahead of them
        // made an S an H, does not outweigh as many frames heard less surely: the winner is
        // also heard in more frames than any other character.
        const auto winning = static_cast<std::size_t>(winner - position.begin());
        const int count = counts_[p][winning];
        for (std::size_t c = 0; c < counts_[p].size(); ++c) {
            if (c != winning && counts_[p][c] >= count) {
                return std::nullopt;
            }
        }
        header += static_cast<char>(winning);
    }
    return header;
}

std::optional<std::string> HeaderVote::WholeHeadersAgree() const {
    const std::string* best = nullptr;
    int best_count = 0;
    int runner_up = 0;
    for (const auto& [header, count] : whole_headers_) {
        if (count > best_count) {
            runner_up = best_count;
            best_count = count;
            best = &header;
        } else {
            runner_up = std::max(runner_up, count);
        }
    }
    if (best == nullptr || best_count < kFramesWithTheWholeHeader || best_count == runner_up) {
        return std::nullopt;
    }
    return *best;
}

}  // namespace selvano
