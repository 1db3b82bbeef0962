/*
 * Writes each frame as one JSON object per line and escapes text into JSON strings. AppendHead
 * opens the object with file, line, frame and raw, and AppendField adds one key per channel, null
 * where the field failed. AppendTail adds the suspect list and the reception keys, adds the sky
 * keys when sky_ is set, and closes the object. Numbers go through AppendNumber into room for
 * kMaxNumberText characters. Strings go through AppendJsonString, which turns malformed UTF-8 into
 * U+FFFD.
 */
#include "records/json_writer.h"

#include <algorithm>

#include "decoder/frame_format.h"
#include "decoder/value_text.h"

namespace selvano {

namespace {

// Length of the valid UTF-8 sequence at the start of text, or 0 when it is malformed.
std::size_t ValidUtf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // text must not be empty; AppendJsonString calls this only while bytes remain.
    const unsigned char lead = byte(0);
    std::size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong forms
        if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Only the second byte's range depends on the lead: E0 80 80 fails here, because after E0 the
    // second byte must be at least A0.
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    // The third and fourth bytes need only be continuation bytes, of the form 10xxxxxx.
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

// Appends what put writes, at most kMaxNumberText characters.
template <typename Put>
void AppendNumber(std::string& out, Put&& put) {
    RowSpace space(out, kMaxNumberText);
    space.Finish(put(space.Begin()));
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    // Printable ASCII other than quote and backslash needs no escape; when every byte is such, the
    // text is copied in one piece.
    const auto needsNoEscape = [](char c) {
        return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    };
    if (std::all_of(text.begin(), text.end(), needsNoEscape)) {  // the usual case
        out += text;
        out += '"';
        return;
    }
    while (!text.empty()) {
        const std::size_t length = ValidUtf8Length(text);
        if (length == 0) {
            out += "\\ufffd";
            text.remove_prefix(1);
            continue;
        }
        const char c = text[0];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += "\\u00";
            out += kHex[(c >> 4) & 0xF];
            out += kHex[c & 0xF];
        } else {
            // Everything else, DEL and multi-byte characters included, is copied as its whole
            // validated sequence.
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    out += '"';
}

void JsonWriter::AppendHead(std::string& out, std::string_view file, std::uint64_t line,
                            std::uint64_t frame, std::string_view raw) {
    out += "{\"file\":";
    // files_.Of gives the file name already escaped by AppendJsonString.
    out += files_.Of(file, AppendJsonString);
    out += ",\"line\":";
    AppendNumber(out, [&](char* p) { return PutCount(p, line); });
    out += ",\"frame\":";
    AppendNumber(out, [&](char* p) { return PutCount(p, frame); });
    out += ",\"raw\":";
    AppendJsonString(out, raw);
}

// The suspect flag goes unused here; AppendTail lists the suspect keys.
void JsonWriter::AppendField(std::string& out, const FrameField& field, std::optional<double> value,
                             bool) {
    out += ",\"";
    out += ChannelKeys()[static_cast<std::size_t>(field.slot)];
    out += "\":";
    if (value) {
        AppendNumber(out, [&](char* p) { return numbers_.Put(p, *value); });
    } else {
        out += "null";
    }
}

void JsonWriter::AppendTail(std::string& out, const DecodedFrame& frame) {
    out += ",\"suspect\":[";
    // The separator is empty before the first key, so commas fall only between entries, as in
    // ["a","b"].
    const char* separator = "";
    for (const FrameField& field : kFrameFields) {
        if (frame.record.suspect.Test(field.slot)) {
            out += separator;
            out += '"';
            out += ChannelKeys()[static_cast<std::size_t>(field.slot)];
            out += '"';
            separator = ",";
        }
    }
    out += ']';
    // ,"key": then the value, or null where the input does not know it.
    const auto appendKey = [&](std::string_view key, bool known) {
        out += ",\"";
        out += key;
        out += known ? "\":" : "\":null";
        return known;
    };
    // appendKey returns known, so a value follows only its key and colon; an unknown key has
    // already ended in null.
    if (appendKey(kRecordingTimeKey, frame.recordingSeconds.has_value())) {
        AppendNumber(out, [&](char* p) { return numbers_.Put(p, *frame.recordingSeconds); });
    }
    if (appendKey(kReceivedUtcKey, frame.receivedUtc.has_value())) {
        AppendJsonString(out, FormatReceptionTime(*frame.receivedUtc));
    }
    if (appendKey(kLowestConfidenceKey, frame.lowestConfidence.has_value())) {
        AppendNumber(out, [&](char* p) { return PutConfidence(p, *frame.lowestConfidence); });
    }
    if (sky_) {
        const bool known = frame.sky.has_value();
        // Without a sky fix all three keys get null, and frame.sky is read only when it holds a
        // value.
        if (appendKey(kPassStartKey, known)) {
            AppendJsonString(out, FormatReceptionTime(frame.sky->passStart));
        }
        if (appendKey(kAzimuthKey, known)) {
            // Angles go in bare, as JSON numbers in SkyAngleText's two-decimal form such as -5.00.
            out += SkyAngleText(frame.sky->azimuthDeg);
        }
        if (appendKey(kElevationKey, known)) {
            out += SkyAngleText(frame.sky->elevationDeg);
        }
    }
    // Closing the object with a line end keeps one object per line.
    out += "}\n";
}

}  // namespace selvano
