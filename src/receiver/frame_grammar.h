// What a frame line may hold at each of its positions, from the frame format table: a
// decimal digit where a field is read as one, a hexadecimal digit in every other field and
// after the last one, and before the first field the header, which the format leaves open
// and the receiver learns from the pass.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "receiver/character_search.h"

namespace selvano {

// Characters before the first field of the frame format.
int FrameHeaderLength();

// The alphabet of each position of a frame line; the header positions hold header's
// characters, or any free-text character while header is empty.
std::vector<std::vector<MorseShape>> FramePositions(std::string_view header);

// Learns the header from frames heard with an open header: each position takes the
// character most of them agree on, weighted by how surely each was heard; failing that,
// the whole header that most of them share, once a few do.
class HeaderVote {
  public:
    void Add(const HeardSequence& frame);
    // A frame line as text: every character sure.
    void Add(std::string_view frame_line);
    // The header, once enough frames agree on it.
    std::optional<std::string> Header() const;
    // The share of the weight heard so far at header position p that character has: how
    // far the frames agree on it, 1 while only frames with it have been heard.
    float Agreement(std::size_t p, char character) const;

  private:
    std::optional<std::string> PositionsAgree() const;
    std::optional<std::string> WholeHeadersAgree() const;

    std::vector<std::array<float, 128>> weights_;
    std::vector<std::array<int, 128>> counts_;  // frames heard with each character
    std::map<std::string, int> whole_headers_;  // frames heard with each whole header
    int frames_ = 0;
};

}  // namespace selvano
