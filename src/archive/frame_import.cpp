/*
 * Turns export files into archived frames. ExportFormatOf guesses one of four layouts from the
 * first 4096 bytes, and ImportFrames hands the text to a reader for that layout, which walks the
 * rows and takes out a frame line, a time, a station and possibly a confidence. A Collector shared
 * by all readers normalises each line, keeps the frame with the import's source, and counts
 * skipped rows, noting the first one's number. SatNOGS rows become another station's frames, under
 * their observer or stations.otherwise; the program's own exports become this station's.
 * ParseExportTime reads every time, accepting UTC only.
 */
#include "archive/frame_import.h"

#include <charconv>
#include <chrono>

#include "archive/json_values.h"
#include "decoder/frame_lines.h"
#include "records/frame_writer.h"

namespace selvano {

namespace {

// A text of only spaces, tabs and line ends trims to empty.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    // For "  ab " the first kept index is 2 and the last 3, so 3 - 2 + 1 = 2 characters remain.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string_view FirstLine(std::string_view text) {
    return text.substr(0, text.find('\n'));
}

// The fields of one CSV row (RFC 4180 quoting; a quoted field does not span lines).
std::vector<std::string> CsvFields(std::string_view line, char separator = ',') {
    // Starts with one empty field, so an empty line gives one empty field and "a," gives two.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote and a separator is kept:
            // a,"b,""c""" gives a and b,"c".
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

std::optional<std::size_t> ColumnOf(const std::vector<std::string>& header, std::string_view name) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        // Header names are trimmed before comparing; the first matching column wins.
        if (Trimmed(header[i]) == name) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> HexBytes(std::string_view hex) {
    hex = Trimmed(hex);
    // Each byte takes exactly two hex digits; an odd count or any non-hex character, a sign
    // included, rejects the whole text: "0aFF" gives bytes 0x0A and 0xFF.
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        if (error != std::errc() || end != hex.data() + i + 2) {
            return std::nullopt;
        }
        bytes += static_cast<char>(value);
    }
    return bytes;
}

std::optional<float> ConfidenceOf(std::string_view text) {
    text = Trimmed(text);
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be a number; "0.8x" or an empty field gives nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Holds the source by reference, so the source must outlive the collector; each kept frame copies
// it.
class Collector {
  public:
    Collector(const FrameSource& source) : source_(source) {}

    // Adds the frame of one row; a row without a frame line or a time is skipped.
    void Add(std::uint64_t row, std::string_view text, std::optional<ReceptionTime> time,
             std::string station, bool own, std::optional<float> confidence = std::nullopt) {
        // An export may hold the beacon text with its line end or around the frame line.
        if (!time || !NormaliseFrameLine(Trimmed(text), line_)) {
            Skip(row);
            return;
        }
        // line_ is a buffer reused from row to row; each frame takes a copy of it.
        result_.frames.push_back(
            ArchivedFrame{line_, *time, source_, std::move(station), own, confidence});
    }
    void Skip(std::uint64_t row) {
        // Post-increment: only the first skip records its row.
        if (result_.skipped++ == 0) {
            result_.firstSkippedRow = row;
        }
    }
    ImportedFrames Result() { return std::move(result_); }

  private:
    const FrameSource& source_;
    ImportedFrames result_;
    std::string line_;
};

// Calls visit(row number, line) for every line of text that holds more than whitespace.
template <typename Visit>
void ForEachRow(std::string_view text, Visit&& visit) {
    // Rows are numbered over every line, blank ones included; a last line without a newline is
    // still visited, and a trailing newline adds no row.
    std::uint64_t row = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        ++row;
        if (!Trimmed(line).empty()) {
            visit(row, line);
        }
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

std::optional<ImportedFrames> SatnogsJson(std::string_view text, const FrameSource& source,
                                          const ImportStations& stations) {
    const auto document = ParseJson(text);
    if (!document) {
        return std::nullopt;
    }
    // Accepts a top-level array, or an object whose "results" member is one.
    const JsonValue* list = &*document;
    if (list->kind == JsonValue::Kind::Object) {
        list = list->Member("results");
    }
    if (list == nullptr || list->kind != JsonValue::Kind::Array) {
        return std::nullopt;
    }
    Collector collector(source);
    std::uint64_t row = 0;
    for (const JsonValue& item : list->items) {
        ++row;
        const auto hex = item.TextOf("frame");
        const auto bytes = hex ? HexBytes(*hex) : std::nullopt;
        const auto time = item.TextOf("timestamp");
        const auto observer = item.TextOf("observer");
        // A missing or non-hex frame or a missing timestamp skips the row here; a timestamp that
        // fails to parse is skipped by Add.
        if (!bytes || !time) {
            collector.Skip(row);
            continue;
        }
        collector.Add(row, *bytes, ParseExportTime(*time),
                      observer && !observer->empty() ? *observer : stations.otherwise, false);
    }
    return collector.Result();
}

ImportedFrames SatnogsCsv(std::string_view text, const FrameSource& source,
                          const ImportStations& stations) {
    Collector collector(source);
    const std::string_view first = FirstLine(text);
    // A pipe in the first line selects the headerless form time|hex|observer, every line a row.
    if (first.find('|') != std::string_view::npos) {
        ForEachRow(text, [&](std::uint64_t row, std::string_view line) {
            const auto fields = CsvFields(line, '|');
            const auto bytes = fields.size() >= 2 ? HexBytes(fields[1]) : std::nullopt;
            if (!bytes) {
                collector.Skip(row);
                return;
            }
            collector.Add(row, *bytes, ParseExportTime(fields[0]),
                          fields.size() >= 3 && !Trimmed(fields[2]).empty()
                              ? std::string(Trimmed(fields[2]))
                              : stations.otherwise,
                          false);
        });
        return collector.Result();
    }
    // Otherwise the first line is a header; timestamp and frame must be among its columns, which
    // ExportFormatOf checks before choosing this layout.
    const auto header = CsvFields(first);
    const auto timeColumn = ColumnOf(header, "timestamp");
    const auto frameColumn = ColumnOf(header, "frame");
    const auto observerColumn = ColumnOf(header, "observer");
    ForEachRow(text.substr(first.size()), [&](std::uint64_t row, std::string_view line) {
        const auto fields = CsvFields(line);
        const auto bytes =
            *frameColumn < fields.size() ? HexBytes(fields[*frameColumn]) : std::nullopt;
        if (!bytes || *timeColumn >= fields.size()) {
            collector.Skip(row + 1);
            return;
        }
        // An empty or missing observer falls back to stations.otherwise.
        std::string station = stations.otherwise;
        if (observerColumn && *observerColumn < fields.size() &&
            !Trimmed(fields[*observerColumn]).empty()) {
            station = Trimmed(fields[*observerColumn]);
        }
        collector.Add(row + 1, *bytes, ParseExportTime(fields[*timeColumn]), station, false);
    });
    return collector.Result();
}

ImportedFrames OwnCsv(std::string_view text, const FrameSource& source,
                      const ImportStations& stations) {
    Collector collector(source);
    const std::string_view first = FirstLine(text);
    const auto header = CsvFields(first);
    // raw and the received-time column must be in the header, as ExportFormatOf requires for this
    // layout; the confidence column is optional.
    const auto rawColumn = ColumnOf(header, "raw");
    const auto timeColumn = ColumnOf(header, kReceivedUtcKey);
    const auto confidenceColumn = ColumnOf(header, kLowestConfidenceKey);
    ForEachRow(text.substr(first.size()), [&](std::uint64_t row, std::string_view line) {
        const auto fields = CsvFields(line);
        if (*rawColumn >= fields.size() || *timeColumn >= fields.size()) {
            collector.Skip(row + 1);
            return;
        }
        std::optional<float> confidence;
        if (confidenceColumn && *confidenceColumn < fields.size()) {
            // An unreadable confidence gives none; the row is still kept.
            confidence = ConfidenceOf(fields[*confidenceColumn]);
        }
        collector.Add(row + 1, fields[*rawColumn], ParseExportTime(fields[*timeColumn]),
                      stations.own, true, confidence);
    });
    return collector.Result();
}

ImportedFrames OwnJson(std::string_view text, const FrameSource& source,
                       const ImportStations& stations) {
    Collector collector(source);
    // One JSON object per line; a line that does not parse, or lacks raw or the time, is skipped.
    ForEachRow(text, [&](std::uint64_t row, std::string_view line) {
        const auto object = ParseJson(line);
        const auto raw = object ? object->TextOf("raw") : std::nullopt;
        const auto time = object ? object->TextOf(kReceivedUtcKey) : std::nullopt;
        if (!raw || !time) {
            collector.Skip(row);
            return;
        }
        const auto confidence = object->TextOf(kLowestConfidenceKey);
        collector.Add(row, *raw, ParseExportTime(*time), stations.own, true,
                      confidence ? ConfidenceOf(*confidence) : std::nullopt);
    });
    return collector.Result();
}

}  // namespace

std::string_view ExportFormatName(ExportFormat format) {
    switch (format) {
        case ExportFormat::SatnogsJson:
            return "SatNOGS DB JSON";
        case ExportFormat::SatnogsCsv:
            return "SatNOGS DB CSV";
        case ExportFormat::OwnCsv:
            return "selvano-cli CSV";
        case ExportFormat::OwnJson:
            return "selvano-cli JSON";
    }
    // Only a value outside the four enumerators gets here.
    return "";
}

std::optional<ExportFormat> ExportFormatOf(std::string_view text) {
    // Only the first 4096 bytes are looked at, trimmed.
    const std::string_view start = Trimmed(text.substr(0, 4096));
    if (start.empty()) {
        return std::nullopt;
    }
    const std::string_view first = Trimmed(FirstLine(start));
    // An array, or an object whose first line does not mention "raw", is taken as SatNOGS JSON; an
    // object line naming "raw" means the program's own JSON lines.
    if (start.front() == '[' ||
        (start.front() == '{' && first.find("\"raw\"") == std::string_view::npos)) {
        return ExportFormat::SatnogsJson;
    }
    if (start.front() == '{') {
        return ExportFormat::OwnJson;
    }
    const auto header = CsvFields(first);
    // The program's own header is tried first, so a header naming raw and the received time counts
    // as own even if it also names timestamp and frame.
    if (ColumnOf(header, "raw") && ColumnOf(header, kReceivedUtcKey)) {
        return ExportFormat::OwnCsv;
    }
    if (ColumnOf(header, "timestamp") && ColumnOf(header, "frame")) {
        return ExportFormat::SatnogsCsv;
    }
    // A headerless pipe row is recognised only if its first field is a valid time and its second
    // valid hex.
    const auto fields = CsvFields(first, '|');
    if (fields.size() >= 2 && ParseExportTime(fields[0]) && HexBytes(fields[1])) {
        return ExportFormat::SatnogsCsv;
    }
    return std::nullopt;
}

std::optional<ImportedFrames> ImportFrames(std::string_view text, ExportFormat format,
                                           const FrameSource& source,
                                           const ImportStations& stations) {
    switch (format) {
        case ExportFormat::SatnogsJson:
            return SatnogsJson(text, source, stations);
        case ExportFormat::SatnogsCsv:
            return SatnogsCsv(text, source, stations);
        case ExportFormat::OwnCsv:
            return OwnCsv(text, source, stations);
        case ExportFormat::OwnJson:
            return OwnJson(text, source, stations);
    }
    return std::nullopt;
}

std::optional<ReceptionTime> ParseExportTime(std::string_view text) {
    text = Trimmed(text);
    // Reads a fixed number of decimal digits at a fixed position; nothing if the text is too short
    // or a character is not a digit.
    const auto number = [&](std::size_t at, std::size_t digits) -> std::optional<int> {
        int value = 0;
        if (at + digits > text.size()) {
            return std::nullopt;
        }
        for (std::size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return std::nullopt;
            }
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // 2021-03-17T12:34:56
    const auto year = number(0, 4);
    const auto month = number(5, 2);
    const auto day = number(8, 2);
    const auto hour = number(11, 2);
    const auto minute = number(14, 2);
    const auto second = number(17, 2);
    // The numbers are checked before the separators are indexed, and number(17, 2) succeeding
    // means the text has at least 19 characters, so text[16] and the other indexes are in range.
    if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' ||
        text[7] != '-' || (text[10] != 'T' && text[10] != ' ') || text[13] != ':' ||
        text[16] != ':' || *hour > 23 || *minute > 59 || *second > 60) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // year_month_day rejects dates such as February 30; a second of 60 passes and rolls into the
    // next minute when added.
    if (!date.ok()) {
        return std::nullopt;
    }
    std::size_t at = 19;
    int milliseconds = 0;
    // Fraction digits are scaled from 100 down: ".78" gives 700 + 80 = 780 ms, and digits past the
    // third add 0, so the fraction is truncated.
    if (at < text.size() && text[at] == '.') {
        int scale = 100;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            milliseconds += (text[at] - '0') * scale;
            scale /= 10;
        }
    }
    const std::string_view zone = text.substr(at);
    // Only no zone or a UTC spelling is accepted; any other offset, such as +01:00, rejects the
    // time.
    if (!zone.empty() && zone != "Z" && zone != "+00:00" && zone != "+0000" && zone != " UTC" &&
        zone != "UTC") {
        return std::nullopt;
    }
    return ReceptionTime(std::chrono::sys_days(date)) + std::chrono::hours(*hour) +
           std::chrono::minutes(*minute) + std::chrono::seconds(*second) +
           std::chrono::milliseconds(milliseconds);
}

}  // namespace selvano
