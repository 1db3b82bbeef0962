#include "records/plain_frame_rows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "decoder/digits.h"
#include "decoder/frame_line.h"
#include "decoder/hex_to_long.h"
#include "records/number_text_cache.h"

namespace selvano {

namespace {

// A field of a line read as the decoder reads it: a decimal field by its character, a
// hexadecimal field by its value; and whether the field holds a character that is no digit.
struct Reading {
    std::uint32_t key;
    bool suspect;
};

Reading Read(std::string_view text, const FrameField& field) {
    if (field.conversion == Conversion::DecimalDigit) {
        return {static_cast<unsigned char>(text[0]), !IsDecimalDigit(text[0])};
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0) {
            return {static_cast<std::uint32_t>(HexToLong(text)), true};
        }
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return {value, false};
}

// The text of a field that reads as key.
std::string FieldText(const FrameField& field, std::uint32_t key) {
    if (field.conversion == Conversion::DecimalDigit) {
        return std::string(1, static_cast<char>(key));
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(field.length), '0');
    for (auto digit = text.rbegin(); digit != text.rend(); ++digit, key >>= 4) {
        *digit = kHex[key & 0xF];
    }
    return text;
}

// The readings a short field can take: every byte for a decimal field, the values its
// digits can hold for a hexadecimal one.
std::uint32_t ReadingCount(const FrameField& field) {
    return field.conversion == Conversion::DecimalDigit ? 256u : 1u << (4 * field.length);
}

// What the decoder makes of the field when it reads as key, in a frame line that holds
// only zeros besides; ohms is carried in and out as in a run.
std::optional<double> Decoded(const FrameField& field, std::uint32_t key, double& ohms) {
    std::string line(kFrameLineLength, '0');
    line.replace(static_cast<std::size_t>(field.first - 1), static_cast<std::size_t>(field.length),
                 FieldText(field, key));
    FrameRecord record;
    const SlotMask written = DecodeFrameLine(line, record, ohms);
    const auto slot = static_cast<std::size_t>(field.slot);
    return written.test(slot) ? std::optional(record.Value[slot]) : std::nullopt;
}

bool HasTable(const FrameField& field) {
    return field.length <= 2;
}

// The cell the writer writes for a field.
std::string WrittenCell(FrameWriter& writer, const FrameField& field, std::optional<double> value,
                        bool suspect) {
    std::string cell;
    writer.AppendField(cell, field, value, suspect);
    return cell;
}

bool IsThermistor(const FrameField& field) {
    return field.conversion == Conversion::Thermistor;
}

}  // namespace

PlainFrameRows::Cell::Cell(std::string_view from) {
    if (from.size() >= text.size()) {
        throw std::length_error("a cell of " + std::to_string(from.size()) + " bytes");
    }
    from.copy(text.data(), from.size());
    length = static_cast<std::uint8_t>(from.size());
}

PlainFrameRows::PlainFrameRows(FrameWriter& writer) : writer_(writer) {
    for (const FrameField& field : kFrameFields) {
        if (!HasTable(field)) {
            timeField_ = &field;
            continue;
        }
        FieldCells& cells = cells_.emplace_back();
        cells.field = &field;
        for (std::uint32_t key = 0; key < ReadingCount(field); ++key) {
            double ohms = std::nan("");  // tells whether the reading gives a resistance
            const std::optional<double> value = Decoded(field, key, ohms);
            if (IsThermistor(field)) {
                setsOhms_[key] = !std::isnan(ohms);
                ohmsAfter_[key] = ohms;
            }
            for (const bool suspect : {false, true}) {
                cells.text[suspect][key] = Cell(WrittenCell(writer, field, value, suspect));
            }
        }
    }
    FrameRecord record;
    for (std::size_t mask = 0; mask < tails_.size(); ++mask) {
        for (const FrameField& field : kFrameFields) {
            record.suspect.Mark(field.slot, (mask >> field.slot) & 1 ? SuspectReason::NotADigit
                                                                     : SuspectReason::None);
        }
        writer.AppendTail(tails_[mask], DecodedFrame{"", 0, 0, "", record, SlotMask{}});
    }
    // Whole numbers of every length: 1, 12, ..., 1234567890, -2147483648.
    std::int64_t probe = 1;
    for (std::size_t length = 1; length <= kLongestWhole; ++length) {
        const std::int64_t value = length < kLongestWhole ? probe : INT32_MIN;
        const std::string digits = std::to_string(value);
        probe = probe * 10 + static_cast<std::int64_t>((length + 1) % 10);
        for (const bool suspect : {false, true}) {
            const std::string cell =
                WrittenCell(writer, *timeField_, static_cast<double>(value), suspect);
            const std::size_t at = cell.rfind(digits);
            if (at != std::string::npos) {
                const std::string_view text(cell);
                timeCells_[suspect][length] = {Cell(text.substr(0, at)),
                                               Cell(text.substr(at + length)), true};
            }
        }
    }
}

bool PlainFrameRows::Takes(std::string_view line) {
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        for (int c = 0; c < 256; ++c) {
            plain[static_cast<std::size_t>(c)] = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        }
        return plain;
    }();
    return line.size() == static_cast<std::size_t>(kFrameLineLength) &&
           std::all_of(line.begin(), line.end(),
                       [](char c) { return kPlain[static_cast<unsigned char>(c)]; });
}

void PlainFrameRows::Append(std::string& out, std::string_view file, std::uint64_t line,
                            std::uint64_t frame, std::string_view raw, double& thermistorOhms) {
    writer_.AppendHead(out, file, line, frame, raw);
    // The row's cells are found first, so that the room they take is known before writing.
    // Each piece has at least Cell::kCopied bytes to read, whatever its length.
    struct Piece {
        const char* text;
        std::size_t length;
    };
    std::array<Piece, kChannelCount + 2> row;
    std::size_t pieceCount = 0;
    std::size_t length = 0;
    const auto take = [&](const char* text, std::size_t size) {
        row[pieceCount++] = {text, size};
        length += size;
    };
    const auto takeCell = [&](const Cell& cell) { take(cell.text.data(), cell.length); };
    char digits[Cell::kCopied];  // the time's digits; the bytes after them are never kept
    std::string written;         // a time cell the writer writes itself
    std::size_t suspectMask = 0;
    auto cells = cells_.begin();
    for (const FrameField& field : kFrameFields) {
        const std::string_view text = raw.substr(static_cast<std::size_t>(field.first - 1),
                                                 static_cast<std::size_t>(field.length));
        const Reading reading = Read(text, field);
        suspectMask |= static_cast<std::size_t>(reading.suspect) << field.slot;
        if (!HasTable(field)) {
            // Only the time has more than two characters: a whole number in 32 bits.
            const auto value = static_cast<std::int32_t>(reading.key);
            const auto size = static_cast<std::size_t>(
                std::to_chars(digits, digits + kLongestWhole, value).ptr - digits);
            const NumberCell& around = timeCells_[reading.suspect][size];
            if (around.known) {
                takeCell(around.before);
                take(digits, size);
                takeCell(around.after);
            } else {
                written = WrittenCell(writer_, field, static_cast<double>(value), reading.suspect);
                const std::size_t writtenSize = written.size();
                written.resize(std::max(writtenSize, Cell::kCopied));
                take(written.data(), writtenSize);
            }
            continue;
        }
        const FieldCells& table = *cells++;
        if (IsThermistor(field)) {
            if (setsOhms_[reading.key]) {
                thermistorOhms = ohmsAfter_[reading.key];
            } else {
                takeCell(TemperatureFromCarried(reading.key, thermistorOhms, reading.suspect));
                continue;
            }
        }
        takeCell(table.text[reading.suspect][reading.key]);
    }
    const std::string& tail = tails_[suspectMask];
    RowSpace space(out, length + Cell::kCopied + tail.size());
    char* p = space.Begin();
    for (std::size_t i = 0; i < pieceCount; ++i) {
        // A fixed-size copy is a few moves; what it writes past the piece is overwritten by
        // the next one, or dropped by Finish.
        std::memcpy(p, row[i].text, Cell::kCopied);
        if (row[i].length > Cell::kCopied) {
            std::memcpy(p, row[i].text, row[i].length);
        }
        p += row[i].length;
    }
    p = std::copy(tail.begin(), tail.end(), p);
    space.Finish(p);
}

const PlainFrameRows::Cell& PlainFrameRows::TemperatureFromCarried(std::uint32_t key, double ohms,
                                                                   bool suspect) {
    if (!carried_.known || carried_.key != key ||
        std::bit_cast<std::uint64_t>(carried_.ohms) != std::bit_cast<std::uint64_t>(ohms)) {
        const FrameField& field = kFrameFields[kChannelTemperature];
        carried_.key = key;
        carried_.ohms = ohms;
        carried_.known = true;
        double carriedOhms = ohms;
        const std::optional<double> value = Decoded(field, key, carriedOhms);
        for (const bool unsure : {false, true}) {
            carried_.text[unsure] = Cell(WrittenCell(writer_, field, value, unsure));
        }
    }
    return carried_.text[suspect];
}

}  // namespace selvano
