/*
 * Turns predicted passes into the text of one of three formats. Values renders a pass once, in the
 * order of kColumns, and both Csv and Json walk that list by index, so a column added to kColumns
 * needs its value at the same place in Values. Table formats its own rows, with times cut to whole
 * seconds and a duration in clock form. PassesText picks the writer, and CSV takes any format the
 * switch does not return for.
 */
#include "cli/pass_writer.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "records/reception_time.h"

namespace selvano::cli {

namespace {

// The columns of CSV and the keys of JSON, in order.
constexpr const char* kColumns[] = {"pass",
                                    "start_utc",
                                    "start_azimuth_deg",
                                    "highest_utc",
                                    "highest_azimuth_deg",
                                    "highest_elevation_deg",
                                    "end_utc",
                                    "end_azimuth_deg",
                                    "duration_s",
                                    "up_at_span_start",
                                    "up_at_span_end"};

// Rounded to the nearest millisecond: 1700000000.1234 s gives 1700000000123 ms.
ReceptionTime TimeOf(double unixSeconds) {
    return ReceptionTime(std::chrono::milliseconds(std::llround(unixSeconds * 1000)));
}

// A fixed number of decimals: 123.456 with 2 gives "123.46"; snprintf cuts a text too long for the
// 32 bytes rather than overrun them.
std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// "2026-12-13 18:37:05", for the table.
std::string TableTime(double unixSeconds) {
    // Rounded to whole seconds first. Index 10 is where the date ends in the example above, and
    // the first 19 characters keep the time up to its seconds.
    std::string text =
        FormatReceptionTime(ReceptionTime(std::chrono::seconds(std::llround(unixSeconds))));
    text[10] = ' ';
    return text.substr(0, 19);
}

// Rounded to whole seconds, then written as minutes:seconds below an hour and as
// hours:minutes:seconds from one hour on: 754.6 s gives "12:35", and 3725 s gives "1:02:05".
std::string Duration(double seconds) {
    const long long whole = std::llround(seconds);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

// The values of a pass in column order, as CSV and JSON write them (strings unquoted).
std::vector<std::string> Values(std::size_t number, const orbit::Pass& pass) {
    // The duration is end minus start with one decimal. The two flags are bare true or false, so
    // JSON writes them as booleans.
    return {std::to_string(number),
            FormatReceptionTime(TimeOf(pass.start.unixSeconds)),
            Fixed(pass.start.azimuthDeg, 2),
            FormatReceptionTime(TimeOf(pass.highest.unixSeconds)),
            Fixed(pass.highest.azimuthDeg, 2),
            Fixed(pass.highest.elevationDeg, 2),
            FormatReceptionTime(TimeOf(pass.end.unixSeconds)),
            Fixed(pass.end.azimuthDeg, 2),
            Fixed(pass.end.unixSeconds - pass.start.unixSeconds, 1),
            pass.underWayAtSpanStart ? "true" : "false",
            pass.underWayAtSpanEnd ? "true" : "false"};
}

std::string Csv(std::span<const orbit::Pass> passes) {
    std::string text;
    for (const char* column : kColumns) {
        text += column;
        text += ',';
    }
    // The header's last comma becomes its line end. Each data row below does the same with its
    // last value, since every pass gives as many values as there are columns.
    text.back() = '\n';
    for (std::size_t i = 0; i < passes.size(); ++i) {
        for (const std::string& value : Values(i + 1, passes[i])) {
            text += value;
            text += ',';
        }
        text.back() = '\n';
    }
    return text;
}

std::string Json(std::span<const orbit::Pass> passes) {
    std::string text;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const auto values = Values(i + 1, passes[i]);
        text += '{';
        for (std::size_t k = 0; k < values.size(); ++k) {
            // Only the time columns are quoted; the numbers and the true/false flags are written
            // bare.
            const bool quoted = std::string_view(kColumns[k]).ends_with("_utc");
            text += std::string(k == 0 ? "" : ",") + '"' + kColumns[k] + "\":";
            text += quoted ? '"' + values[k] + '"' : values[k];
        }
        text += "}\n";
    }
    return text;
}

std::string Table(std::span<const orbit::Pass> passes) {
    // An empty list gives this single line and no header, while CSV still writes its header and
    // JSON writes nothing.
    if (passes.empty()) {
        return "No pass above the minimum elevation in this time.\n";
    }
    std::string text =
        "pass  start (UTC)          az deg  highest (UTC)        el deg  az deg  "
        "end (UTC)            az deg  duration\n";
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const orbit::Pass& p = passes[i];
        // snprintf cuts a row that would not fit in these 256 bytes.
        char row[256];
        // A start or end at the edge of the span is no crossing: marked with "<" or ">".
        std::snprintf(row, sizeof row, "%4llu  %s%c %6.1f  %s  %6.1f  %6.1f  %s%c %6.1f  %8s\n",
                      static_cast<unsigned long long>(i + 1),
                      TableTime(p.start.unixSeconds).c_str(), p.underWayAtSpanStart ? '<' : ' ',
                      p.start.azimuthDeg, TableTime(p.highest.unixSeconds).c_str(),
                      p.highest.elevationDeg, p.highest.azimuthDeg,
                      TableTime(p.end.unixSeconds).c_str(), p.underWayAtSpanEnd ? '>' : ' ',
                      p.end.azimuthDeg, Duration(p.end.unixSeconds - p.start.unixSeconds).c_str());
        text += row;
    }
    return text;
}

}  // namespace

std::string PassesText(OutputFormat format, std::span<const orbit::Pass> passes) {
    switch (format) {
        case OutputFormat::Json:
            return Json(passes);
        case OutputFormat::Table:
            return Table(passes);
        case OutputFormat::Csv:
            break;
    }
    // Reached for Csv and for any value the switch does not name.
    return Csv(passes);
}

}  // namespace selvano::cli
