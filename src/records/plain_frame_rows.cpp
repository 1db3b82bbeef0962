#include "records/plain_frame_rows.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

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

constexpr bool HasTable(const FrameField& field) {
    return field.length <= 2;
}

// The place of a field's cells among those of the fields with tables.
constexpr std::size_t TableIndex(std::size_t fieldIndex) {
    std::size_t tables = 0;
    for (std::size_t i = 0; i < fieldIndex; ++i) {
        tables += HasTable(kFrameFields[i]) ? 1 : 0;
    }
    return tables;
}

// Calls visit(std::integral_constant<std::size_t, i>{}) for each field index i in order, so
// that where a row is written each field's place, length and conversion are constants.
template <typename Visit>
void ForEachFieldIndex(Visit&& visit) {
    [&]<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
        (visit(std::integral_constant<std::size_t, kIndex>{}), ...);
    }
    (std::make_index_sequence<kFrameFields.size()>{});
}

// The cell the writer writes for a field.
std::string WrittenCell(FrameWriter& writer, const FrameField& field, std::optional<double> value,
                        bool suspect) {
    std::string cell;
    writer.AppendField(cell, field, value, suspect);
    return cell;
}

constexpr bool IsThermistor(const FrameField& field) {
    return field.conversion == Conversion::Thermistor;
}

// Copies text of `length` bytes, which has at least `copied` bytes to read, to p, which has
// room for them: a fixed-size copy is a few moves, and what it writes past the text is
// overwritten by what comes next, or is past the row's end. Returns the end of the text.
char* PutPiece(char* p, const char* text, std::size_t length, std::size_t copied) {
    std::memcpy(p, text, copied);
    if (length > copied) {
        std::memcpy(p, text, length);
    }
    return p + length;
}

// Eight bytes at a time: the high bit of each byte of word, when every byte is below 0x80,
// set where the byte is at least `low`. Adding 0x80 - low to a byte below 0x80 carries
// nothing into the next one.
constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

constexpr std::uint64_t AtLeast(std::uint64_t word, unsigned char low) {
    return (word + (0x80 - low) * kEveryByte) & kHighBits;
}

// The high bit of each byte of word set where the byte is a digit or an upper-case letter;
// meaningless unless every byte of word is below 0x80.
constexpr std::uint64_t PlainBytes(std::uint64_t word) {
    const std::uint64_t digits = AtLeast(word, '0') & ~AtLeast(word, '9' + 1);
    const std::uint64_t letters = AtLeast(word, 'A') & ~AtLeast(word, 'Z' + 1);
    return digits | letters;
}

std::uint32_t Magnitude(std::int32_t value) {
    return value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}

// The length of value's decimal text, its sign included. The bit width tells the number
// of digits to within one (1233 / 4096 is about log10(2)); a power of ten settles it.
std::size_t DecimalLength(std::int32_t value) {
    static constexpr std::uint32_t kPowersOfTen[] = {
        1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    const std::uint32_t odd = Magnitude(value) | 1;  // as many digits, and never 0
    const auto estimate = static_cast<std::size_t>(std::bit_width(odd) * 1233) >> 12;
    return estimate + (odd >= kPowersOfTen[estimate] ? 1 : 0) + (value < 0 ? 1 : 0);
}

// Writes value's decimal text, `length` characters (DecimalLength), at p.
void PutDecimal(char* p, std::int32_t value, std::size_t length) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    std::uint32_t magnitude = Magnitude(value);
    if (value < 0) {
        *p = '-';
    }
    char* end = p + length;
    for (; magnitude >= 100; magnitude /= 100) {
        end -= 2;
        std::memcpy(end, kPairs + 2 * (magnitude % 100), 2);
    }
    if (magnitude >= 10) {
        std::memcpy(end - 2, kPairs + 2 * magnitude, 2);
    } else {
        end[-1] = static_cast<char>('0' + magnitude);
    }
}

std::uint64_t EightBytes(const char* text) {
    std::uint64_t word;
    std::memcpy(&word, text, sizeof word);
    return word;
}

}  // namespace

PlainFrameRows::Cell::Cell(std::string_view from) {
    if (from.size() > text.size()) {
        throw std::length_error("a cell of " + std::to_string(from.size()) + " bytes");
    }
    from.copy(text.data(), from.size());
    length = static_cast<std::uint8_t>(from.size());
}

PlainFrameRows::PlainFrameRows(FrameWriter& writer) : writer_(writer), head_(writer) {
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
    std::size_t longestTail = 0;
    for (std::size_t mask = 0; mask < tails_.size(); ++mask) {
        for (const FrameField& field : kFrameFields) {
            record.suspect.Mark(field.slot, (mask >> field.slot) & 1 ? SuspectReason::NotADigit
                                                                     : SuspectReason::None);
        }
        tails_[mask].at = tailText_.size();
        writer.AppendTail(tailText_, DecodedFrame{"", 0, 0, "", record, SlotMask{}});
        tails_[mask].length = tailText_.size() - tails_[mask].at;
        longestTail = std::max(longestTail, tails_[mask].length);
    }
    tailText_.append(Cell::kCopied, '\0');
    // No cell is longer than a Cell's text, the time's two around its digits; the last
    // piece may copy kCopied bytes.
    bodyRoom_ =
        (kChannelCount + 1) * sizeof(Cell::text) + kLongestWhole + longestTail + Cell::kCopied;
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
    static_assert(kFrameLineLength == 25, "the frame line is read as 8 + 8 + 8 + the last 8");
    if (line.size() != static_cast<std::size_t>(kFrameLineLength)) {
        return false;
    }
    const char* text = line.data();
    const std::uint64_t first = EightBytes(text);
    const std::uint64_t second = EightBytes(text + 8);
    const std::uint64_t third = EightBytes(text + 16);
    const std::uint64_t last = EightBytes(text + 17);
    const std::uint64_t plain =
        PlainBytes(first) & PlainBytes(second) & PlainBytes(third) & PlainBytes(last);
    return ((first | second | third | last) & kHighBits) == 0 && plain == kHighBits;
}

void PlainFrameRows::Append(std::string& out, std::string_view file, std::uint64_t line,
                            std::uint64_t frame, std::string_view raw, double& thermistorOhms) {
    const bool headReady = head_.Ready(file, line, frame);
    if (!headReady) {
        writer_.AppendHead(out, file, line, frame, raw);
    }
    const std::size_t room = (headReady ? head_.Length() : 0) + bodyRoom_;
    if (row_.size() < room) {
        row_.resize(room);
    }
    char* const start = row_.data();
    char* p = headReady ? head_.Put(start, raw) : start;
    const auto put = [&](const Cell& cell) { p = cell.Put(p); };
    std::size_t suspectMask = 0;
    ForEachFieldIndex([&](auto index) {
        constexpr const FrameField& field = kFrameFields[index];
        // raw holds the whole frame line: no field reaches past it.
        const Reading reading = Read({raw.data() + field.first - 1, field.length}, field);
        suspectMask |= static_cast<std::size_t>(reading.suspect) << field.slot;
        if constexpr (!HasTable(field)) {
            p = PutTime(p, reading.key, reading.suspect);
        } else {
            const FieldCells& table = cells_[TableIndex(index)];
            if constexpr (IsThermistor(field)) {
                if (!setsOhms_[reading.key]) {
                    put(TemperatureFromCarried(reading.key, thermistorOhms, reading.suspect));
                    return;
                }
                thermistorOhms = ohmsAfter_[reading.key];
            }
            put(table.text[reading.suspect][reading.key]);
        }
    });
    const Tail& tail = tails_[suspectMask];
    p = PutPiece(p, tailText_.data() + tail.at, tail.length, Cell::kCopied);
    out.append(start, static_cast<std::size_t>(p - start));
}

char* PlainFrameRows::PutTime(char* p, std::uint32_t key, bool suspect) {
    // Only the time has more than two characters: a whole number in 32 bits.
    const auto value = static_cast<std::int32_t>(key);
    const std::size_t length = DecimalLength(value);
    const NumberCell& around = timeCells_[suspect][length];
    if (!around.known) {
        return Cell(WrittenCell(writer_, *timeField_, static_cast<double>(value), suspect)).Put(p);
    }
    // The digits go straight to their place: read back from a buffer right after being
    // written there, they would wait for the writes to land.
    p = around.before.Put(p);
    PutDecimal(p, value, length);
    return around.after.Put(p + length);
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
