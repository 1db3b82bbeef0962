// Two logs as CW decoder programs write them, with the frames they hold.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace selvano::testing_support {

// A daily log: every line stamped, several frames on a line, chat between them.
inline const std::string kDailyLog =
    "RX (2026-11-14 18:37Z): de SELVANO2 SELVANO2 hk\n"
    "RX (2026-11-14 18:37Z): SEL01C9868C0001E25E00031F SEL01C9878B0001E27C00031F\n"
    "RX (2026-11-14 18:38:30Z): SEL01C9888A0001E29A00031F qsb SEL01C989890001E2B8000318 k\n"
    "TX (2026-11-14 18:39Z): tnx 73\n"
    "RX (2026-11-14 18:40Z): sel01ca8t850001e330000305\n";

// The UTC date (YYYY-MM-DD) so many days before today.
inline std::string UtcDateDaysAgo(int days) {
    const std::chrono::year_month_day date{
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) -
        std::chrono::days{days}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// The daily log as heard on another date: frames received long ago are not shared, so the
// sharing tests date it near the day they run.
inline std::string DailyLogOn(const std::string& date) {
    const std::string heardOn = "2026-11-14";
    std::string log = kDailyLog;
    for (auto at = log.find(heardOn); at != std::string::npos; at = log.find(heardOn, at)) {
        log.replace(at, heardOn.size(), date);
    }
    return log;
}

// Running text: a stamp dates the frames of its own line; a 25-letter word and a run of
// noise are no frames; a frame line written with its spaces is one frame; a stamp without
// a zone dates nothing.
inline const std::string kRunningText =
    "2026-11-14 18:41:05 UTC CQ CQ DE SELVANO2 SEL01CA87860001E312000305 "
    "SEL01CA89840001E34E00031B\r\n"
    "ANTIDISESTABLISHMENTARIAN EEEEEEEEEEEEEEEEEEEEEEEEE\r\n"
    "2026-11-14 18:41:05 UTC sel01 ca8a83 0001e36c 000322\r\n"
    "2026-11-14 18:42:00 SEL01C986870001E2F4000313 HK";

}  // namespace selvano::testing_support
