// The time stamps that CW decoder programs write at the start of their log lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "records/reception_time.h"

namespace selvano {

struct LogTimeStamp {
    // Bytes of the line the stamp takes, with the colon that may close it; the text after
    // it starts with whitespace or is empty.
    std::size_t length = 0;
    // The time in UTC, only when the stamp names its zone ("Z", "UTC" or an offset such as
    // "+02:00"): a stamp in local time cannot be told from one in UTC, so no time is
    // guessed for it.
    std::optional<ReceptionTime> utc;
};

// Longest stamp ReadLogTimeStamp recognises, with the character after it: a reader that
// gets a line in pieces knows whether it starts with a stamp once it holds this many bytes.
inline constexpr std::size_t kLogTimeStampWindow = 96;

// The time stamp at the very start of line, if it has one of these forms:
//   2026-11-14 18:37Z          date and time of day, with a space or "T" between them;
//   2026-11-14T18:37:02.8Z     seconds and a fraction are optional;
//   2026-11-14T18:37:02,8Z     the fraction with a comma, and as many digits as a clock writes;
//   2026-11-14 18:37:02 UTC    "Z", "UTC" or " UTC" says UTC, and nothing says local time;
//   2026-11-14T09:49:10+02:00  a numeric offset from UTC ("+02:00", "+0200", "+02", "-05:00"),
//                              as `date --iso-8601` and `date --rfc-3339` write it;
//   2026-11-14T09+00:00        the hour alone, with its zone;
//   2026-11-14 23:59:60Z       the leap second, counted as the next minute's first second;
//   2026-11-14 24:00Z          the end of the day, the next day's midnight;
//   RX (2026-11-14 18:37Z):    any of the above in "RX (...)" or in "[...]", or after the
//   RX 145825000 : CW (2026-11-14 18:37Z):  frequency and mode of a receive line,
// each optionally followed by ":", then whitespace or the end of the line.
std::optional<LogTimeStamp> ReadLogTimeStamp(std::string_view line);

}  // namespace selvano
