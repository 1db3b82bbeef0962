#include "scan/log_time_stamp.h"

#include <chrono>

namespace selvano {

namespace {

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

    // The milliseconds of a fraction of a second: one to nine digits, the fourth on dropped.
    std::optional<int> Milliseconds() {
        std::size_t digits = 0;
        int value = 0;
        while (digits < text_.size() && IsDigit(text_[digits]) && digits < 9) {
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

// Date, time of day and zone: "2026-11-14 18:37:02.800Z" and its shorter forms.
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
    if (!d || !(text.Skip(" ") || text.Skip("T"))) {
        return std::nullopt;
    }
    const auto hour = text.Number(2);
    if (!hour || !text.Skip(":")) {
        return std::nullopt;
    }
    const auto minute = text.Number(2);
    if (!minute) {
        return std::nullopt;
    }
    int second = 0;
    int millisecond = 0;
    if (text.Skip(":")) {
        const auto s = text.Number(2);
        if (!s) {
            return std::nullopt;
        }
        second = *s;
        if (text.Skip(".")) {
            const auto fraction = text.Milliseconds();
            if (!fraction) {
                return std::nullopt;
            }
            millisecond = *fraction;
        }
    }
    const year_month_day date{year(*y), month(static_cast<unsigned>(*m)),
                              day(static_cast<unsigned>(*d))};
    if (!date.ok() || *hour > 23 || *minute > 59 || second > 59) {
        return std::nullopt;
    }
    Stamp stamp;
    stamp.time = sys_days(date) + hours(*hour) + minutes(*minute) + seconds(second) +
                 milliseconds(millisecond);
    stamp.utc =
        text.SkipIgnoringCase("Z") || text.SkipIgnoringCase(" UTC") || text.SkipIgnoringCase("UTC");
    return stamp;
}

}  // namespace

std::optional<LogTimeStamp> ReadLogTimeStamp(std::string_view line) {
    StampText text(line);
    std::string_view close;
    if (text.Skip("RX (")) {
        close = ")";
    } else if (text.Skip("[")) {
        close = "]";
    }
    const auto stamp = ReadStamp(text);
    if (!stamp || (!close.empty() && !text.Skip(close))) {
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
