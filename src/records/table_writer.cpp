/*
 * Lays out decoded frames as a table of fixed-width columns separated by two spaces. The
 * constructor fixes every column's caption and width before any row is written. Begin writes the
 * caption row. Then, for each frame, AppendHead fills the file, line and frame cells, AppendField
 * fills the column given by the field's slot, and AppendTail fills the time, confidence and sky
 * columns and ends the line. Every cell goes through AppendCell, which pads it to its column's
 * width.
 */
#include "records/table_writer.h"

#include <algorithm>
#include <cstdio>

#include "decoder/frame_format.h"
#include "decoder/utf8.h"
#include "decoder/value_text.h"

namespace selvano {

namespace {

// Wide enough for every text a channel shows ("-2147483648", "FUSE WKD", "-2083.33") and
// the copy-error mark after it.
constexpr std::size_t kValueWidth = 12;
constexpr std::string_view kSuspectMark = "?";
constexpr std::size_t kCountWidth = 7;
constexpr std::string_view kColumnGap = "  ";
// The columns after the channels, blank where the input does not know them.
constexpr std::string_view kRecordingTimeCaption = "Time [s]";
constexpr std::string_view kReceivedUtcCaption = "Received (UTC)";
constexpr std::string_view kConfidenceCaption = "Conf";
constexpr std::string_view kPassStartCaption = "Pass start (UTC)";
constexpr std::string_view kAzimuthCaption = "Az [deg]";
constexpr std::string_view kElevationCaption = "El [deg]";

std::string Fixed(double value, int decimals) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return std::string(text, static_cast<std::size_t>(length));
}

// Counts one for each piece ForEachCodePoint hands over, not bytes, so a name with multibyte
// characters is padded by its character count.
std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    ForEachCodePoint(text, [&](std::string_view) { ++width; });
    return width;
}

}  // namespace

TableWriter::TableWriter(const std::vector<std::string>& inputNames, bool sky)
    : showFile_(inputNames.size() > 1), sky_(sky) {
    if (showFile_) {
        // Starts at 4, the length of the "File" caption, so the caption always fits, and grows to
        // the longest input name.
        std::size_t width = 4;
        for (const std::string& name : inputNames) {
            width = std::max(width, DisplayWidth(name));
        }
        columns_.push_back({"File", width});
    }
    columns_.push_back({"Line", kCountWidth});
    columns_.push_back({"Frame", kCountWidth});
    for (const FrameField& field : kFrameFields) {
        std::string header = ChannelCaption(field);
        // A channel column is widened to its caption when the caption is longer than kValueWidth.
        const std::size_t width = std::max(kValueWidth, header.size());
        columns_.push_back({std::move(header), width});
    }
    // These columns are only as wide as their captions; a longer text gets no padding and pushes
    // the later cells of its row to the right.
    columns_.push_back({std::string(kRecordingTimeCaption), kRecordingTimeCaption.size()});
    columns_.push_back({std::string(kReceivedUtcCaption), kMaxReceptionTimeText});
    columns_.push_back({std::string(kConfidenceCaption), kConfidenceCaption.size()});
    if (sky_) {
        columns_.push_back({std::string(kPassStartCaption), kMaxReceptionTimeText});
        columns_.push_back({std::string(kAzimuthCaption), kAzimuthCaption.size()});
        columns_.push_back({std::string(kElevationCaption), kElevationCaption.size()});
    }
}

void TableWriter::AppendCell(std::string& out, std::size_t column, std::string_view text) const {
    // The gap goes before every cell but the first, so no row starts with it.
    if (column > 0) {
        out += kColumnGap;
    }
    const std::size_t width = DisplayWidth(text);
    // Padding is zero, not a wrapped-around count, when the text is wider than the column: width 7
    // and "12345678" give no padding.
    const std::size_t padding = columns_[column].width > width ? columns_[column].width - width : 0;
    // File names read from the left, everything else is right-aligned like numbers.
    if (showFile_ && column == 0) {
        out += text;
        out.append(padding, ' ');
    } else {
        out.append(padding, ' ');
        out += text;
    }
}

// Captions go through AppendCell too, so they line up with the values below: the file caption on
// the left, all others on the right.
void TableWriter::Begin(std::string& out) {
    for (std::size_t column = 0; column < columns_.size(); ++column) {
        AppendCell(out, column, columns_[column].header);
    }
    out += '\n';
}

// The raw frame line is not shown in the table; only the numbers are written, as plain decimal
// digits.
void TableWriter::AppendHead(std::string& out, std::string_view file, std::uint64_t line,
                             std::uint64_t frame, std::string_view) {
    std::size_t column = 0;
    if (showFile_) {
        AppendCell(out, column++, file);
    }
    AppendCell(out, column++, std::to_string(line));
    AppendCell(out, column, std::to_string(frame));
}

void TableWriter::AppendField(std::string& out, const FrameField& field,
                              std::optional<double> value, bool suspect) {
    std::string text;
    if (value) {
        // Where the window would keep an earlier text, the table shows the number.
        text = ChannelText(field.slot, *value, ".").value_or(GeneralNumber(*value, "."));
    }
    // With no value, the text is empty, so a suspect field shows the mark alone and any other
    // field leaves the cell blank.
    if (suspect) {
        text += kSuspectMark;
    }
    // The column is FirstChannelColumn plus the slot: with the file shown, slot 0 lands in column
    // 3.
    AppendCell(out, FirstChannelColumn() + static_cast<std::size_t>(field.slot), text);
}

void TableWriter::AppendTail(std::string& out, const DecodedFrame& frame) {
    // The tail columns follow the last channel column, in the same order the constructor added
    // them.
    std::size_t column = FirstChannelColumn() + kFrameFields.size();
    AppendCell(out, column++, frame.recordingSeconds ? Fixed(*frame.recordingSeconds, 1) : "");
    AppendCell(out, column++,
               frame.receivedUtc ? FormatReceptionTime(*frame.receivedUtc) : std::string());
    AppendCell(out, column++, frame.lowestConfidence ? Fixed(*frame.lowestConfidence, 2) : "");
    if (sky_) {
        // A frame without sky data leaves all three sky cells blank.
        const FrameSky* sky = frame.sky ? &*frame.sky : nullptr;
        AppendCell(out, column++, sky ? FormatReceptionTime(sky->passStart) : std::string());
        AppendCell(out, column++, sky ? SkyAngleText(sky->azimuthDeg) : std::string());
        AppendCell(out, column, sky ? SkyAngleText(sky->elevationDeg) : std::string());
    }
    // Cells are padded on the left; blank cells at the end leave no spaces behind. (The
    // channel cell before them always holds text: the abnormality counter never fails.)
    while (out.ends_with(' ')) {
        out.pop_back();
    }
    out += '\n';
}

}  // namespace selvano
