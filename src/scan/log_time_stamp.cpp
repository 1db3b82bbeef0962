#include "scan/log_time_stamp.h"

#include <chrono>

namespace selvano {

namespace {

// Digits of a fraction of a second read; a stamp with more is no stamp.
constexpr std::size_t kMostFractionDigits = 18;

// Reads a text from the front of a line, one piece after another; a piece that is not
// there leaves the text where it was.
class StampText {
  public:
    explicit StampText(std::string_view text) : text_(text) {}

    bool Skip(std::string_view expected) {
        if (!text_.starts_with(expected)) {
            return false;
        }
        text_.remove_prefix(expected.size());
        return true;
    }

    bool SkipIgnoringCase(std::string_view expected) {
        if (text_.size() < expected.size()) {
            return false;
        }
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const char c = text_[i];
            if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != expected[i]) {
                return false;
            }
        }
        text_.remove_prefix(expected.size());
        return true;
    }

    // Exactly count decimal digits.
    std::optional<int> Number(std::size_t count) {
        if (text_.size() < count) {
            return std::nullopt;
        }
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!IsDigit(text_[i])) {
                return std::nullopt;
            }
            value = value * 10 + (text_[i] - '0');
        }
        text_.remove_prefix(count);
        return value;
    }

    // The milliseconds of a fraction of a second: any number of digits up to
    // kMostFractionDigits, the fourth on dropped.
    std::optional<int> Milliseconds() {
        std::size_t digits = 0;
        int value = 0;
        while (digits < text_.size() && IsDigit(text_[digits]) && digits < kMostFractionDigits) {
            if (digits < 3) {
                value = value * 10 + (text_[digits] - '0');
            }
            ++digits;
        }
        if (digits == 0 || (digits < text_.size() && IsDigit(text_[digits]))) {
            return std::nullopt;
        }
        for (std::size_t scale = digits; scale < 3; ++scale) {
            value *= 10;
        }
        text_.remove_prefix(digits);
        return value;
    }

    // One or more characters up to a space or stop, at most `most` of them.
    bool SkipWord(char stop, std::size_t most) {
        std::size_t length = 0;
        while (length < text_.size() && length <= most && text_[length] != ' ' &&
               text_[length] != stop) {
            ++length;
        }
        if (length == 0 || length > most) {
            return false;
        }
        text_.remove_prefix(length);
        return true;
    }

    // One or more decimal digits, at most `most` of them.
    bool SkipDigits(std::size_t most) {
        std::size_t length = 0;
        while (length < text_.size() && length <= most && IsDigit(text_[length])) {
            ++length;
        }
        if (length == 0 || length > most) {
            return false;
        }
        text_.remove_prefix(length);
        return true;
    }

    char Next() const { return text_.empty() ? '\0' : text_[0]; }

    bool AtWordEnd() const {
        return text_.empty() || text_[0] == ' ' || text_[0] == '\t' || text_[0] == '\r' ||
               text_[0] == '\v' || text_[0] == '\f';
    }

    std::size_t Left() const { return text_.size(); }

  private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view text_;
};

struct Stamp {
    std::chrono::sys_time<std::chrono::milliseconds> time;
    bool utc = false;
};

// The zone after the time of day, as an offset from UTC: "Z" and "UTC" (with or without a
// space before it) are UTC, "+02:00", "+0200" and "+02" the local time of a zone east of
// Greenwich, "-05:00" one west of it (the time in UTC is the local time minus the offset).
// Nothing when the stamp names no zone.
std::optional<std::chrono::minutes> ReadZone(StampText& text) {
    using std::chrono::minutes;
    if (text.SkipIgnoringCase("Z") || text.SkipIgnoringCase(" UTC") ||
        text.SkipIgnoringCase("UTC")) {
        return minutes(0);
    }
    const char sign = text.Next();
    if (sign != '+' && sign != '-') {
        return std::nullopt;
    }
    StampText offset = text;
    offset.Skip(std::string_view(&sign, 1));
    const auto hours = offset.Number(2);
    if (!hours || *hours > 23) {
        return std::nullopt;
    }
    int minute = 0;
    const bool colon = offset.Skip(":");
    if (const auto m = offset.Number(2)) {
        minute = *m;
    } else if (colon) {
        return std::nullopt;
    }
    if (minute > 59) {
        return std::nullopt;
    }
    text = offset;
    const minutes east(*hours * 60 + minute);
    return sign == '+' ? east : -east;
}

// Date, time of day and zone: "2026-11-14 18:37:02.800Z" and its shorter forms. The leap
// second 23:59:60 is the first second of the next minute, as the system's clock counts it,
// and 24:00 is the next day's midnight.
std::optional<Stamp> ReadStamp(StampText& text) {
    using namespace std::chrono;
    const auto y = text.Number(4);
    if (!y || !text.Skip("-")) {
        return std::nullopt;
    }
    const auto m = text.Number(2);
    if (!m || !text.Skip("-")) {
        return std::nullopt;
    }
    const auto d = text.Number(2);
    if (!d || !(text.Skip(" ") || text.Skip("T") || text.Skip("t"))) {
        return std::nullopt;
    }
    const auto hour = text.Number(2);
    if (!hour) {
        return std::nullopt;
    }
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    if (text.Skip(":")) {
        const auto mm = text.Number(2);
        if (!mm) {
            return std::nullopt;
        }
        minute = *mm;
        if (text.Skip(":")) {
            const auto s = text.Number(2);
            if (!s) {
                return std::nullopt;
            }
            second = *s;
            if (text.Skip(".") || text.Skip(",")) {
                const auto fraction = text.Milliseconds();
                if (!fraction) {
                    return std::nullopt;
                }
                millisecond = *fraction;
            }
        }
    } else if (text.Next() != '+' && text.Next() != '-' && text.Next() != 'Z') {
        return std::nullopt;  // an hour alone only with its zone: "2026-11-14T18+00:00"
    }
    const year_month_day date{year(*y), month(static_cast<unsigned>(*m)),
                              day(static_cast<unsigned>(*d))};
    const bool endOfDay = *hour == 24 && minute == 0 && second == 0 && millisecond == 0;
    const bool leapSecond = second == 60 && minute == 59;
    if (!date.ok() || (*hour > 23 && !endOfDay) || minute > 59 || (second > 59 && !leapSecond)) {
        return std::nullopt;
    }
    const auto zone = ReadZone(text);
    Stamp stamp;
    stamp.time = sys_days(date) + hours(*hour) + minutes(minute) + seconds(second) +
                 milliseconds(millisecond) - zone.value_or(minutes(0));
    stamp.utc = zone.has_value();
    return stamp;
}

// The text before the stamp, and the text that closes what it opened: "RX (" and ")",
// "[" and "]", or the receive line of a decoder that names frequency and mode first,
// "RX 145825000 : CW (" and ")".
std::optional<std::string_view> ReadOpening(StampText& text) {
    if (text.Skip("[")) {
        return "]";
    }
    if (!text.Skip("RX ")) {
        return "";
    }
    if (text.Skip("(")) {
        return ")";
    }
    constexpr std::size_t kMostFrequencyDigits = 12;
    constexpr std::size_t kMostModeCharacters = 16;
    if (text.SkipDigits(kMostFrequencyDigits) && text.Skip(" : ") &&
        text.SkipWord('(', kMostModeCharacters) && text.Skip(" (")) {
        return ")";
    }
    return std::nullopt;
}

}  // namespace

std::optional<LogTimeStamp> ReadLogTimeStamp(std::string_view line) {
    StampText text(line);
    const auto close = ReadOpening(text);
    if (!close) {
        return std::nullopt;
    }
    const auto stamp = ReadStamp(text);
    if (!stamp || (!close->empty() && !text.Skip(*close))) {
        return std::nullopt;
    }
    text.Skip(":");
    if (!text.AtWordEnd()) {
        return std::nullopt;
    }
    LogTimeStamp found;
    found.length = line.size() - text.Left();
    if (stamp->utc) {
        found.utc = stamp->time;
    }
    return found;
}

}  // namespace selvano
