#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/reception_time.h"

namespace selvano {

struct CsvText {
    std::string csv;
    std::uint64_t frames = 0;  // records below the header
};

// The CSV that selvano-cli writes for a beacon text held in memory (lines ending in LF or
// CR LF), with `name` in the file column: every frame starts empty, so a field that fails
// is left empty rather than holding a value of another frame. lineTimes[i], where given,
// is when line i + 1 was received.
CsvText TextToCsv(std::string_view text, std::string_view name,
                  std::span<const std::optional<ReceptionTime>> lineTimes = {});

}  // namespace selvano
