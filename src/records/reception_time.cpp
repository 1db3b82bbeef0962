/*
 * Reads the system clock to the millisecond and writes such a time as UTC text. The day is split
 * off first, and the time since midnight becomes hours, minutes, seconds and milliseconds.
 */
#include "records/reception_time.h"

#include <cstdio>

namespace selvano {

ReceptionTime ReceptionTimeNow() {
    return std::chrono::time_point_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now());
}

std::string FormatReceptionTime(ReceptionTime time) {
    using namespace std::chrono;
    // floor rather than a cast, so a time before 1970 falls in its own day and not the next one.
    const auto day = floor<days>(time);
    const year_month_day date(day);
    const hh_mm_ss clock(time - day);
    char text[64];
    const int length = std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
        static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace selvano
