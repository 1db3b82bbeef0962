/*
 * Writes frames as CSV: a header row, then one row per frame in head, channel and tail parts. The
 * header names the fixed columns, each channel key, the reception columns and, when sky_ is set,
 * the pass columns. The head, each channel cell and the first part of the tail take a block from
 * RowSpace sized for their longest possible text. They write through the pointer from Begin and
 * pass where writing stopped to Finish, so no put may go past its block. The file's quoted field
 * comes from files_ with AppendCsvField as its escaper, and numbers are written by numbers_.
 */
#include "records/csv_writer.h"

#include <algorithm>
#include <cstring>

#include "decoder/frame_format.h"

namespace selvano {

namespace {

// Only a comma, quote, CR or LF forces quoting; any other text is written unchanged.
bool NeedsQuotes(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

// Longest text PutCsvField writes for text: every quote doubled, plus two quotes.
std::size_t MaxCsvField(std::string_view text) {
    // For example, a raw text of 10 quotes needs 22 characters: 20 once each is doubled, plus the
    // enclosing pair.
    return 2 * text.size() + 2;
}

// Writes at p without checking room, so the caller must leave MaxCsvField(text) free; returns one
// past the last byte, e.g. a"b (3) becomes "a""b" (6).
char* PutCsvField(char* p, std::string_view text) {
    if (!NeedsQuotes(text)) {
        std::memcpy(p, text.data(), text.size());
        return p + text.size();
    }
    *p++ = '"';
    for (char c : text) {
        if (c == '"') {
            *p++ = '"';
        }
        *p++ = c;
    }
    *p++ = '"';
    return p;
}

// Longer than any channel's column name.
constexpr std::size_t kMaxKeyText = 32;

}  // namespace

// Finish is given where writing stopped, which is often well short of the room asked for.
void AppendCsvField(std::string& out, std::string_view text) {
    RowSpace space(out, MaxCsvField(text));
    space.Finish(PutCsvField(space.Begin(), text));
}

// The header's column order must stay in step with AppendHead, the channel cells and AppendTail,
// including writing the sky columns only when sky_ is set.
void CsvWriter::Begin(std::string& out) {
    out += "file,line,frame,raw";
    for (const std::string& key : ChannelKeys()) {
        out += ',';
        out += key;
    }
    out += ",suspect,";
    out += kRecordingTimeKey;
    out += ',';
    out += kReceivedUtcKey;
    out += ',';
    out += kLowestConfidenceKey;
    if (sky_) {
        for (const std::string_view key : {kPassStartKey, kAzimuthKey, kElevationKey}) {
            out += ',';
            out += key;
        }
    }
    out += '\n';
}

void CsvWriter::AppendHead(std::string& out, std::string_view file, std::uint64_t line,
                           std::uint64_t frame, std::string_view raw) {
    const std::string& fileField = files_.Of(file, AppendCsvField);
    // Room: the escaped file field, raw at its worst, two counts each with the comma before it,
    // and one more comma before raw.
    RowSpace space(out, fileField.size() + MaxCsvField(raw) + 2 * (kMaxCountText + 1) + 1);
    char* p = std::copy(fileField.begin(), fileField.end(), space.Begin());
    *p++ = ',';
    p = PutCount(p, line);
    *p++ = ',';
    p = PutCount(p, frame);
    *p++ = ',';
    space.Finish(PutCsvField(p, raw));
}

void CsvWriter::AppendField(std::string& out, const FrameField&, std::optional<double> value,
                            bool) {
    // One comma plus the longest number; a failed field writes only the comma, leaving its cell
    // empty, and suspect is not written here.
    RowSpace space(out, kMaxNumberText + 1);
    char* p = space.Begin();
    *p++ = ',';
    if (value) {
        p = numbers_.Put(p, *value);
    }
    space.Finish(p);
}

void CsvWriter::AppendTail(std::string& out, const DecodedFrame& frame) {
    // Room: every channel key with its separator, two numbers at their longest, the UTC text and a
    // few commas.
    const std::size_t room =
        kFrameFields.size() * (kMaxKeyText + 1) + 2 * kMaxNumberText + kMaxReceptionTimeText + 6;
    RowSpace space(out, room);
    char* p = space.Begin();
    *p++ = ',';
    bool first = true;
    for (const FrameField& field : kFrameFields) {
        // Suspect keys share one cell, joined by ';' so that they never split it.
        if (frame.record.suspect.Test(field.slot)) {
            if (!first) {
                *p++ = ';';
            }
            const std::string& key = ChannelKeys()[static_cast<std::size_t>(field.slot)];
            p = std::copy(key.begin(), key.end(), p);
            first = false;
        }
    }
    *p++ = ',';
    if (frame.recordingSeconds) {
        p = numbers_.Put(p, *frame.recordingSeconds);
    }
    *p++ = ',';
    if (frame.receivedUtc) {
        const std::string utc = FormatReceptionTime(*frame.receivedUtc);
        p = std::copy(utc.begin(), utc.end(), p);
    }
    *p++ = ',';
    if (frame.lowestConfidence) {
        p = PutConfidence(p, *frame.lowestConfidence);
    }
    // The block ends here; the sky columns go straight onto out, so they need no room in it.
    space.Finish(p);
    if (sky_) {
        out += ',';
        if (frame.sky) {
            out += FormatReceptionTime(frame.sky->passStart);
            out += ',';
            out += SkyAngleText(frame.sky->azimuthDeg);
            out += ',';
            out += SkyAngleText(frame.sky->elevationDeg);
        } else {
            out += ',';
        }
    }
    // Each row ends in a single LF, as the header does.
    out += '\n';
}

}  // namespace selvano
