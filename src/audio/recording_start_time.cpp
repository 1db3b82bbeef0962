/*
 * Turns the date and time text a recorder writes into its metadata into a UTC time point of whole
 * seconds, and turns such a point back into ISO 8601 text. Number reads fixed-width digit runs,
 * ParseDate and ParseTimeOfDay check the separators and ranges of each half, and the two
 * ParseRecordingTime overloads join them, the one-string form splitting its text after the tenth
 * character. Any malformed field makes the whole result empty.
 */
#include "audio/recording_start_time.h"

#include <cstdio>
#include <string>

namespace selvano {

namespace {

// Reads exactly `digits` decimal digits at text[at].
std::optional<int> Number(std::string_view text, std::size_t at, std::size_t digits) {
    if (text.size() < at + digits) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<std::chrono::year_month_day> ParseDate(std::string_view date) {
    const auto year = Number(date, 0, 4);
    const auto month = Number(date, 5, 2);
    const auto day = Number(date, 8, 2);
    // date[4] and date[7] are read only after day has parsed, which needs at least 10 characters;
    // both separators must be the same, so "2026-11:14" is refused.
    if (!year || !month || !day || date[4] != date[7] || (date[4] != '-' && date[4] != ':')) {
        return std::nullopt;
    }
    const std::chrono::year_month_day ymd{std::chrono::year(*year),
                                          std::chrono::month(static_cast<unsigned>(*month)),
                                          std::chrono::day(static_cast<unsigned>(*day))};
    // ok() refuses days the month lacks, so "2026-02-30" gives nothing instead of rolling over
    // into March.
    if (!ymd.ok()) {
        return std::nullopt;
    }
    return ymd;
}

std::optional<std::chrono::seconds> ParseTimeOfDay(std::string_view time) {
    // One trailing "Z" is dropped before the length check, so "10:20:30Z" and "10:20:30" both
    // pass.
    if (!time.empty() && time.back() == 'Z') {
        time.remove_suffix(1);
    }
    const auto hours = Number(time, 0, 2);
    const auto minutes = Number(time, 3, 2);
    const auto seconds = Number(time, 6, 2);
    // Exactly 8 characters must remain, so fractions such as "10:20:30.5" are refused; second 60
    // is refused as well.
    if (time.size() != 8 || !hours || !minutes || !seconds || time[2] != time[5] ||
        (time[2] != ':' && time[2] != '-') || *hours > 23 || *minutes > 59 || *seconds > 59) {
        return std::nullopt;
    }
    return std::chrono::hours(*hours) + std::chrono::minutes(*minutes) +
           std::chrono::seconds(*seconds);
}

}  // namespace

std::optional<RecordingTime> ParseRecordingTime(std::string_view date, std::string_view time) {
    // ParseDate alone would accept trailing text after the day, so the length is checked here.
    if (date.size() != 10) {
        return std::nullopt;
    }
    const auto ymd = ParseDate(date);
    const auto of_day = ParseTimeOfDay(time);
    if (!ymd || !of_day) {
        return std::nullopt;
    }
    return std::chrono::sys_days(*ymd) + *of_day;
}

std::optional<RecordingTime> ParseRecordingTime(std::string_view date_time) {
    // Index 10 is valid because at least 19 characters are present; "2026-11-14T10:20:30Z" splits
    // into "2026-11-14" and "10:20:30Z".
    if (date_time.size() < 19 || (date_time[10] != 'T' && date_time[10] != ' ')) {
        return std::nullopt;
    }
    return ParseRecordingTime(date_time.substr(0, 10), date_time.substr(11));
}

std::string FormatUtc(RecordingTime time) {
    // floor, not truncation, puts a time before 1970 on its own day, so the time of day stays in 0
    // to 23 hours.
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day ymd{day};
    const std::chrono::hh_mm_ss of_day{time - day};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(of_day.hours().count()),
                  static_cast<int>(of_day.minutes().count()),
                  static_cast<int>(of_day.seconds().count()));
    return text;
}

}  // namespace selvano
