#include "orbit/two_line_elements.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

namespace selvano::orbit {

namespace {

// Characters in each line, the last being the checksum. Shorter lines are rejected; longer ones
// are read only up to this column.
constexpr std::size_t kLineLength = 69;

using Failure = Unexpected<std::string>;

// Gives an empty view for text made only of spaces. Only spaces are trimmed, so a tab stays in
// place and makes the numeric parsers fail.
std::string_view TrimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Drops any run of trailing carriage returns and line feeds, so Unix and Windows line ends leave
// the same columns.
std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    return line;
}

// Columns first..last, counted from 1 as the format's documents count them.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
    // std::string_view::substr throws std::out_of_range when first - 1 is past the end. Callers
    // reach this only after the line is known to hold 69 characters.
    return line.substr(first - 1, last - first + 1);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number as the format writes one: an optional sign, digits, an optional point
// and more digits. No exponent, no "nan" or "inf", nothing else.
std::optional<double> Decimal(std::string_view text) {
    text = TrimSpaces(text);
    bool negative = false;
    // The sign is removed by hand because std::from_chars takes no leading '+'.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool digit = false;
    int points = 0;
    // The pre-scan keeps out what from_chars would otherwise accept, such as an exponent or "inf".
    // A lone '.' or '-' has no digit and fails.
    for (const char c : text) {
        if (IsDigit(c)) {
            digit = true;
        } else if (c == '.') {
            ++points;
        } else {
            return std::nullopt;
        }
    }
    if (!digit || points > 1) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must consume the whole text, and a value too large for a double fails here.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// blankIsZero lets optional counters, such as the element set number, be left blank. A leading '-'
// parses but is rejected by the value < 0 test, and from_chars does not accept a '+'.
std::optional<long> WholeNumber(std::string_view text, bool blankIsZero) {
    text = TrimSpaces(text);
    if (text.empty()) {
        return blankIsZero ? std::optional<long>(0) : std::nullopt;
    }
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// A number with an implied leading point and a power of ten: " 12345-4" is 0.12345e-4.
std::optional<double> ImpliedPointWithExponent(std::string_view text) {
    text = TrimSpaces(text);
    // Needs at least one mantissa character plus the exponent's sign and digit. For example,
    // "-11606-4" gives mantissa "-11606", sign -1, value 0.11606 and exponent -4, so -0.11606e-4.
    if (text.size() < 3) {
        return std::nullopt;
    }
    const char exponentSign = text[text.size() - 2];
    const char exponentDigit = text.back();
    if ((exponentSign != '-' && exponentSign != '+') || !IsDigit(exponentDigit)) {
        return std::nullopt;
    }
    std::string_view mantissa = text.substr(0, text.size() - 2);
    double sign = 1;
    if (mantissa.front() == '-' || mantissa.front() == '+') {
        sign = mantissa.front() == '-' ? -1 : 1;
        mantissa.remove_prefix(1);
    }
    if (mantissa.empty()) {
        return std::nullopt;
    }
    double value = 0;
    // The first digit is worth tenths and each next one a tenth of the one before, which supplies
    // the implied leading point.
    double scale = 0.1;
    for (const char c : mantissa) {
        if (!IsDigit(c)) {
            return std::nullopt;
        }
        value += (c - '0') * scale;
        scale /= 10;
    }
    const int exponent = (exponentDigit - '0') * (exponentSign == '-' ? -1 : 1);
    return sign * value * std::pow(10.0, exponent);
}

// The catalogue number, also in the five-character form that starts with a letter for
// numbers from 100000 on (A = 10, skipping I and O).
std::optional<long> CatalogNumber(std::string_view text) {
    text = TrimSpaces(text);
    // For example, "J1234": 'J' gives 19, less one for the skipped I, so 18, and the result is
    // 181234. 'Z' reaches 33, so this form covers numbers up to 339999.
    if (text.size() == 5 && text.front() >= 'A' && text.front() <= 'Z' && text.front() != 'I' &&
        text.front() != 'O') {
        int lead = text.front() - 'A' + 10;
        if (text.front() > 'I') {
            --lead;
        }
        if (text.front() > 'O') {
            --lead;
        }
        const auto rest = WholeNumber(text.substr(1), false);
        if (!rest) {
            return std::nullopt;
        }
        return lead * 10000L + *rest;
    }
    return WholeNumber(text, false);
}

// Days from 1970-01-01 to 1 January of year (proleptic Gregorian).
long DaysFromUnixEpochToYear(int year) {
    long days = 0;
    // Counts forward year by year with the Gregorian leap rule: 1972 and 2000 are leap years, 1900
    // and 2100 are not.
    for (int y = 1970; y < year; ++y) {
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        days += leap ? 366 : 365;
    }
    return days;
}

std::string Where(int lineNumber, std::size_t first, std::size_t last, std::string_view field) {
    return "line " + std::to_string(lineNumber) + ", columns " + std::to_string(first) + "-" +
           std::to_string(last) + " (" + std::string(field) + ")";
}

class LineReader {
  public:
    LineReader(std::string_view line, int number) : line_(line), number_(number) {}

    // parse returns an optional, and on success its value is cast to T, turning a long into a
    // double for the eccentricity digits, for example. On failure, error gets the location and the
    // raw column text, and false is returned, so a && chain stops at the first bad field.
    template <typename T, typename Parse>
    bool Read(std::size_t first, std::size_t last, std::string_view field, Parse parse, T& out,
              std::string& error) {
        const auto value = parse(Columns(line_, first, last));
        if (!value) {
            error = Where(number_, first, last, field) + ": '" +
                    std::string(Columns(line_, first, last)) + "' is not a valid value";
            return false;
        }
        out = static_cast<T>(*value);
        return true;
    }

  private:
    std::string_view line_;
    int number_;
};

// Returns a description of the first problem with the line's shape, or nothing when the line is
// fit to be cut into columns.
std::optional<std::string> CheckLineShape(std::string_view line, int number, bool checksum) {
    if (line.size() < kLineLength) {
        return "line " + std::to_string(number) + " of the element set has " +
               std::to_string(line.size()) + " characters; it needs " + std::to_string(kLineLength);
    }
    // The first character must be the line's own number, so swapped lines fail here.
    if (line.front() != static_cast<char>('0' + number) || line[1] != ' ') {
        return "line " + std::to_string(number) + " of the element set must start with '" +
               std::to_string(number) + " '";
    }
    if (checksum) {
        const char given = line[kLineLength - 1];
        if (!IsDigit(given)) {
            return "line " + std::to_string(number) + ": the checksum in column 69 is '" +
                   std::string(1, given) + "', not a digit";
        }
        // The computed digit covers columns 1-68, so a single changed digit or sign makes the two
        // differ.
        const int computed = TleChecksum(line);
        if (given - '0' != computed) {
            return "line " + std::to_string(number) + ": the checksum is " + std::string(1, given) +
                   " but the line adds up to " + std::to_string(computed) + " (a copying error?)";
        }
    }
    return std::nullopt;
}

}  // namespace

// Adds each digit's value and 1 for each '-' over the first 68 columns, ignoring letters, spaces,
// points and '+', and keeps the last decimal digit of the sum. On a shorter line, only the
// characters present are counted.
int TleChecksum(std::string_view line) {
    int sum = 0;
    for (const char c : line.substr(0, kLineLength - 1)) {
        if (IsDigit(c)) {
            sum += c - '0';
        } else if (c == '-') {
            sum += 1;
        }
    }
    return sum % 10;
}

Expected<TwoLineElements, std::string> ParseTwoLineElements(std::string_view line1,
                                                            std::string_view line2,
                                                            TleParseOptions options) {
    // Line ends are removed before the length check, so a trailing '\r' cannot stand in for column
    // 69.
    line1 = WithoutLineEnd(line1);
    line2 = WithoutLineEnd(line2);
    for (const auto& [line, number] : {std::pair{line1, 1}, std::pair{line2, 2}}) {
        if (const auto problem = CheckLineShape(line, number, options.checkChecksums)) {
            return Failure(*problem);
        }
    }

    TwoLineElements set;
    std::string error;
    LineReader first(line1, 1);
    LineReader second(line2, 2);
    // The year and the eccentricity digits need converting before they are stored; catalog2 only
    // serves the cross-check of the two lines.
    long year = 0;
    long catalog2 = 0;
    double eccentricityDigits = 0;
    const auto decimal = [](std::string_view t) { return Decimal(t); };
    const auto whole = [](std::string_view t) { return WholeNumber(t, false); };
    const auto wholeOrBlank = [](std::string_view t) { return WholeNumber(t, true); };
    const auto implied = [](std::string_view t) { return ImpliedPointWithExponent(t); };
    // Reads the fields in column order and stops at the first failure, leaving that field's
    // message in error.
    const bool read =
        first.Read(3, 7, "catalogue number", CatalogNumber, set.catalogNumber, error) &&
        first.Read(19, 20, "epoch year", whole, year, error) &&
        first.Read(21, 32, "epoch day", decimal, set.epochDay, error) &&
        first.Read(34, 43, "first derivative of mean motion", decimal, set.meanMotionDot, error) &&
        first.Read(45, 52, "second derivative of mean motion", implied, set.meanMotionDdot,
                   error) &&
        first.Read(54, 61, "drag term", implied, set.bstar, error) &&
        first.Read(65, 68, "element set number", wholeOrBlank, set.elementNumber, error) &&
        second.Read(3, 7, "catalogue number", CatalogNumber, catalog2, error) &&
        second.Read(9, 16, "inclination", decimal, set.inclinationDeg, error) &&
        second.Read(18, 25, "right ascension of the node", decimal, set.raanDeg, error) &&
        second.Read(27, 33, "eccentricity", whole, eccentricityDigits, error) &&
        second.Read(35, 42, "argument of perigee", decimal, set.argPerigeeDeg, error) &&
        second.Read(44, 51, "mean anomaly", decimal, set.meanAnomalyDeg, error) &&
        second.Read(53, 63, "mean motion", decimal, set.meanMotionRevPerDay, error) &&
        second.Read(64, 68, "revolution number", wholeOrBlank, set.revolutionNumber, error);
    if (!read) {
        return Failure(error);
    }
    if (catalog2 != set.catalogNumber) {
        return Failure("the two lines belong to different satellites (catalogue numbers " +
                       std::to_string(set.catalogNumber) + " and " + std::to_string(catalog2) +
                       ")");
    }
    // Column 8 holds the classification character and columns 10-17 the international designator;
    // neither is validated.
    set.classification = line1[7];
    set.internationalDesignator = std::string(TrimSpaces(Columns(line1, 10, 17)));
    // Seven digits after an implied point: "0006703" reads as 6703 and becomes 0.0006703.
    set.eccentricity = eccentricityDigits * 1e-7;
    // The whole-number read trims spaces, so this test on the raw columns is what rejects blanks
    // or a sign inside the field.
    if (Columns(line2, 27, 33).find_first_not_of("0123456789") != std::string_view::npos) {
        return Failure(Where(2, 27, 33, "eccentricity") + ": '" +
                       std::string(Columns(line2, 27, 33)) +
                       "' must be seven digits (the point before them is implied)");
    }

    // Written as a negated inclusive test, so any value not within the closed range, NaN included,
    // counts as outside.
    const auto outside = [](double value, double low, double high) {
        return !(value >= low && value <= high);
    };
    // The upper bound of 367 lets a fractional day 366 of a leap year through.
    if (outside(set.epochDay, 1, 367)) {
        return Failure(Where(1, 21, 32, "epoch day") + ": day " + std::to_string(set.epochDay) +
                       " is not a day of a year");
    }
    if (outside(set.inclinationDeg, 0, 180)) {
        return Failure(Where(2, 9, 16, "inclination") + ": must be 0 to 180 degrees");
    }
    for (const auto& [value, first, last, field] :
         {std::tuple{set.raanDeg, 18, 25, "right ascension of the node"},
          std::tuple{set.argPerigeeDeg, 35, 42, "argument of perigee"},
          std::tuple{set.meanAnomalyDeg, 44, 51, "mean anomaly"}}) {
        if (outside(value, 0, 360)) {
            return Failure(Where(2, first, last, field) + ": must be 0 to 360 degrees");
        }
    }
    if (!(set.meanMotionRevPerDay > 0)) {
        return Failure(Where(2, 53, 63, "mean motion") + ": must be more than 0 revolutions a day");
    }

    // Two-digit years 57-99 become 1957-1999, and 00-56 become 2000-2056.
    set.epochYear = static_cast<int>(year < 57 ? 2000 + year : 1900 + year);
    // The day of year counts from 1, so day 1.5 is noon on 1 January, half a day after the year
    // begins.
    const double daysFromUnixEpoch =
        static_cast<double>(DaysFromUnixEpochToYear(set.epochYear)) + (set.epochDay - 1);
    // For example, an epoch in 2000 at day 1.5 gives 10957 + 0.5 days from 1970 and a Julian date
    // of 2451545.0.
    set.epochJulianDate = 2440587.5 + daysFromUnixEpoch;
    set.epochUnixSeconds = static_cast<double>(DaysFromUnixEpochToYear(set.epochYear)) * 86400.0 +
                           (set.epochDay - 1) * 86400.0;
    return set;
}

// Accepts both the two-line and the three-line form. Any other non-blank, non-comment line is
// taken as the name of the next set, and when several come before a set the last one wins.
Expected<std::vector<TwoLineElements>, std::string> ParseTleText(std::string_view text,
                                                                 TleParseOptions options) {
    std::vector<TwoLineElements> sets;
    std::string name;
    std::string_view pendingLine1;
    // lineNumber counts every line of the text, skipped ones included, so messages point at the
    // real line.
    int lineNumber = 0;
    int pendingNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = WithoutLineEnd(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        if (TrimSpaces(line).empty() || line.front() == '#') {
            continue;
        }
        const auto at = [&](int number, const std::string& problem) {
            return Failure("line " + std::to_string(number) + ": " + problem);
        };
        if (!pendingLine1.empty()) {
            if (!line.starts_with("2 ")) {
                return at(lineNumber, "a line starting with '2 ' must follow line 1 of a set");
            }
            auto set = ParseTwoLineElements(pendingLine1, line, options);
            if (!set) {
                return Failure("the set on lines " + std::to_string(pendingNumber) + "-" +
                               std::to_string(lineNumber) + ": " + set.error());
            }
            // The name is moved into the set and then cleared, so a following set without its own
            // title line gets an empty name rather than this one.
            set->name = std::move(name);
            name.clear();
            sets.push_back(std::move(*set));
            pendingLine1 = {};
        } else if (line.starts_with("1 ") && line.size() >= kLineLength) {
            pendingLine1 = line;
            pendingNumber = lineNumber;
        } else if (line.starts_with("2 ") && line.size() >= kLineLength) {
            return at(lineNumber, "line 2 of a set without its line 1 before it");
        } else {
            std::string_view title = TrimSpaces(line);
            // Titles in the three-line form may start with "0 ", which is dropped.
            if (title.starts_with("0 ")) {
                title = TrimSpaces(title.substr(2));
            }
            name = std::string(title);
        }
    }
    if (!pendingLine1.empty()) {
        return Failure("line " + std::to_string(pendingNumber) +
                       ": the text ends after line 1 of a set");
    }
    // Text holding only names, comments or blank lines gives an error rather than an empty list.
    if (sets.empty()) {
        return Failure(
            "no two-line element set found (a set is two lines of 69 characters "
            "starting with '1 ' and '2 ')");
    }
    return sets;
}

}  // namespace selvano::orbit
