#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "records/decoded_frame.h"

namespace selvano {

struct CsvText {
    std::string csv;
    std::uint64_t frames = 0;  // records below the header
};

// The CSV that selvano-cli writes for a beacon text held in memory (lines ending in LF or
// CR LF), with `name` in the file column: every frame starts empty, so a field that fails
// is left empty rather than holding a value of another frame. origins[i], where given, is
// where line i + 1 came from: when it was received and, for a line heard in a recording,
// where it starts there and how surely it was heard.
CsvText TextToCsv(std::string_view text, std::string_view name,
                  std::span<const LineOrigin> origins = {});

}  // namespace selvano
