/*
 * Builds and reads packed channel blocks. ChannelBlockBuilder decodes frame lines in time order
 * and keeps, per slot, a written bit for each frame plus the value and suspect bit of each written
 * frame; it then closes a block into delta-coded times and one packed column per slot.
 * RepackStation drives a builder through ChannelBlockRows to rebuild a station's blocks from one
 * point on. AppendChannelPoints unpacks one column, checking each length against what PackColumn
 * writes, and MergedChannelSeries interleaves several stations' series by time.
 */
#include "archive/channel_blocks.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "archive/channel_series.h"
#include "decoder/frame_line.h"

namespace selvano {

namespace {

// How a column holds its values: most channels take few distinct values in a block (a
// byte each, through a table of them); the on-board time takes a new one every frame.
enum ColumnKind : std::uint8_t { kTable = 0, kPlain = 1 };

// Seven bits per byte, lowest first, with the high bit set on every byte but the last: 300 becomes
// 0xAC 0x02, and any value below 128 takes one byte.
void PutVarint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// Reads one varint starting at at and moves at past it; false when the input ends before a byte
// without the high bit, or after ten bytes that all carry it.
bool GetVarint(std::string_view in, std::size_t& at, std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
        const auto byte = static_cast<std::uint8_t>(in[at++]);
        value |= std::uint64_t{byte & 0x7fu} << shift;
        if ((byte & 0x80) == 0) {
            return true;
        }
    }
    return false;
}

// Doubles are kept as their bits, lowest byte first, whatever the machine's byte order.
void PutDouble(std::string& out, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int byte = 0; byte < 8; ++byte) {
        out.push_back(static_cast<char>(bits >> (8 * byte)));
    }
}

double DoubleAt(const char* in) {
    std::uint64_t bits = 0;
    for (int byte = 7; byte >= 0; --byte) {
        bits = (bits << 8) | static_cast<std::uint8_t>(in[byte]);
    }
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// One bit per entry, entry i in byte i/8 at bit i%8, so 10 entries take two bytes whose last six
// bits are zero.
void PutBits(std::string& out, const std::vector<bool>& bits) {
    const std::size_t start = out.size();
    out.resize(start + (bits.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i]) {
            out[start + i / 8] = static_cast<char>(out[start + i / 8] | (1 << (i % 8)));
        }
    }
}

bool BitAt(const char* bits, std::size_t i) {
    return (static_cast<std::uint8_t>(bits[i / 8]) >> (i % 8) & 1) != 0;
}

// Layout read back by AppendChannelPoints: a kind byte, the written bits (one per frame), the
// suspect bits (one per value), then either a table of distinct values with one index byte per
// value or every value as eight bytes.
std::string PackColumn(const std::vector<double>& values, const std::vector<bool>& written,
                       const std::vector<bool>& suspect) {
    // The table compares bit patterns, so that every value, a NaN or -0 included, comes back
    // exactly as the decoder gave it. Values repeat in runs: the last one is tried first.
    std::vector<std::uint64_t> table;
    std::vector<std::uint8_t> indices;
    indices.reserve(values.size());
    bool fits = true;
    std::size_t last = 0;
    for (const double value : values) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        // On a miss the whole table is searched; a 257th distinct value abandons the table.
        if (last >= table.size() || table[last] != bits) {
            last = static_cast<std::size_t>(std::find(table.begin(), table.end(), bits) -
                                            table.begin());
            if (last == table.size()) {
                if (table.size() == 256) {
                    fits = false;
                    break;
                }
                table.push_back(bits);
            }
        }
        indices.push_back(static_cast<std::uint8_t>(last));
    }
    // The table is kept only when its bytes plus one per index are fewer than eight per value: 512
    // values of 3 distinct ones take 24 + 512 = 536 bytes against 4096; with no values both sides
    // are 0 and the column is plain.
    fits = fits && table.size() * 8 + values.size() < values.size() * 8;
    std::string out(1, static_cast<char>(fits ? kTable : kPlain));
    PutBits(out, written);
    PutBits(out, suspect);
    if (!fits) {
        for (const double value : values) {
            PutDouble(out, value);
        }
        return out;
    }
    PutVarint(out, table.size());
    for (const std::uint64_t bits : table) {
        double value;
        std::memcpy(&value, &bits, sizeof value);
        PutDouble(out, value);
    }
    out.append(reinterpret_cast<const char*>(indices.data()), indices.size());
    return out;
}

}  // namespace

ChannelBlockBuilder::ChannelBlockBuilder(double ohms) : ohms_(ohms) {}

void ChannelBlockBuilder::Add(std::int64_t receivedMs, std::string_view line,
                              std::optional<float> lowestConfidence) {
    // A full block is closed only when the new frame's millisecond differs from its last one, so
    // frames of one millisecond stay together and a block may exceed kFramesPerBlock.
    if (times_.size() >= kFramesPerBlock && receivedMs != times_.back()) {
        Close();
    }
    FrameRecord record;
    // ohms_ is handed to the decoder with every frame and is what Close records as ohmsAfter, so
    // the resistance carries from frame to frame and block to block.
    const SlotMask written = DecodeFrameLine(line, record, ohms_);
    times_.push_back(receivedMs);
    for (int slot = 0; slot < kChannelCount; ++slot) {
        const auto at = static_cast<std::size_t>(slot);
        // Every frame adds a written bit to every slot, but only written slots add a value and a
        // suspect mark, so a column's n-th value belongs to its n-th written frame.
        written_[at].push_back(written.test(at));
        if (written.test(at)) {
            values_[at].push_back(record.Value[at]);
            suspect_[at].push_back(SuspectPoint(record.suspect.Test(slot), lowestConfidence));
        }
    }
}

void ChannelBlockBuilder::Close() {
    if (times_.empty()) {
        return;
    }
    ChannelBlock block;
    block.firstMs = times_.front();
    block.lastMs = times_.back();
    block.frames = static_cast<std::uint32_t>(times_.size());
    block.ohmsAfter = ohms_;
    // Times are stored as gaps to the previous frame, the first as 0 from firstMs: frames at 1000,
    // 1000 and 1250 give varints 0, 0 and 250 (0xFA 0x01).
    for (std::size_t i = 0; i < times_.size(); ++i) {
        PutVarint(block.times,
                  static_cast<std::uint64_t>(times_[i] - (i == 0 ? block.firstMs : times_[i - 1])));
    }
    for (std::size_t slot = 0; slot < values_.size(); ++slot) {
        block.channels[slot] = PackColumn(values_[slot], written_[slot], suspect_[slot]);
        values_[slot].clear();
        written_[slot].clear();
        suspect_[slot].clear();
    }
    times_.clear();
    blocks_.push_back(std::move(block));
}

std::vector<ChannelBlock> ChannelBlockBuilder::Finish() {
    Close();
    return std::move(blocks_);
}

Expected<void, std::string> RepackStation(ChannelBlockRows& rows, std::int64_t stationId,
                                          std::int64_t fromMs) {
    // A block is rebuilt whole, so repacking starts at the block holding fromMs: with blocks at 0,
    // 5000 and 9000 and fromMs 6000, start is 5000, the block at 0 is kept and its ohmsAfter seeds
    // the builder.
    const auto found = rows.BlockStartingBy(stationId, fromMs);
    if (!found) {
        return Unexpected<std::string>(found.error());
    }
    // With no block at or before fromMs, every frame of the station is repacked, starting from a
    // resistance of 0.
    const std::int64_t start = found->value_or(std::numeric_limits<std::int64_t>::min());
    const auto ohms = rows.OhmsBefore(stationId, start);
    if (!ohms) {
        return Unexpected<std::string>(ohms.error());
    }
    if (auto dropped = rows.DropBlocksFrom(stationId, start); !dropped) {
        return dropped;
    }
    ChannelBlockBuilder builder(ohms->value_or(0));
    if (auto added = rows.AddFramesFrom(stationId, start, builder); !added) {
        return added;
    }
    return rows.InsertBlocks(stationId, builder.Finish());
}

Expected<void, std::string> RepackStations(
    ChannelBlockRows& rows, const std::map<std::int64_t, std::int64_t>& fromMsByStation) {
    // Stations go in id order and the first failure is returned at once.
    for (const auto& [stationId, fromMs] : fromMsByStation) {
        if (auto packed = RepackStation(rows, stationId, fromMs); !packed) {
            return packed;
        }
    }
    return {};
}

bool AppendChannelPoints(std::int64_t firstMs, std::string_view times, std::string_view column,
                         std::int64_t sinceMs, std::int64_t untilMs, ChannelSeries& series) {
    std::vector<std::int64_t> at;
    at.reserve(kFramesPerBlock);
    std::int64_t ms = firstMs;
    // Absolute times are rebuilt by summing the deltas; the number of varints read gives the frame
    // count.
    for (std::size_t read = 0; read < times.size();) {
        std::uint64_t delta;
        if (!GetVarint(times, read, delta)) {
            return false;
        }
        ms += static_cast<std::int64_t>(delta);
        at.push_back(ms);
    }
    const std::size_t frames = at.size();
    const std::size_t bitBytes = (frames + 7) / 8;
    if (column.size() < 1 + bitBytes) {
        return false;
    }
    const char* written = column.data() + 1;
    std::size_t count = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        count += BitAt(written, i) ? 1 : 0;
    }
    if (column.size() < 1 + bitBytes + (count + 7) / 8) {
        return false;
    }
    const char* suspect = written + bitBytes;
    std::size_t read = 1 + bitBytes + (count + 7) / 8;
    std::vector<double> table;
    if (column[0] == kTable) {
        std::uint64_t size;
        if (!GetVarint(column, read, size) || size > 256 ||
            column.size() != read + size * 8 + count) {
            return false;
        }
        for (std::uint64_t i = 0; i < size; ++i, read += 8) {
            table.push_back(DoubleAt(column.data() + read));
        }
    } else if (column[0] != kPlain || column.size() != read + count * 8) {
        return false;
    }
    std::size_t value = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        if (!BitAt(written, i)) {
            continue;
        }
        // n counts written frames whether or not they fall in the range, so it still indexes the
        // values and suspect bits of later frames.
        const std::size_t n = value++;
        if (at[i] < sinceMs || at[i] > untilMs) {
            continue;
        }
        double v;
        if (column[0] == kTable) {
            const auto index = static_cast<std::uint8_t>(column[read + n]);
            if (index >= table.size()) {
                return false;
            }
            v = table[index];
        } else {
            v = DoubleAt(column.data() + read + n * 8);
        }
        series.receivedMs.push_back(at[i]);
        series.values.push_back(v);
        series.suspect.push_back(BitAt(suspect, n));
    }
    return true;
}

ChannelSeries MergedChannelSeries(std::vector<ChannelSeries> parts) {
    // A single part is returned as it is; with no parts the loop below finds no head and an empty
    // series is returned.
    if (parts.size() == 1) {
        return std::move(parts.front());
    }
    ChannelSeries merged;
    std::size_t total = 0;
    // Where each part's stations begin among the merged ones.
    std::vector<std::size_t> stationsFrom;
    for (const ChannelSeries& part : parts) {
        total += part.values.size();
        // Stations are concatenated, so part k's station j becomes stationsFrom[k] + j; a station
        // present in two parts appears twice.
        stationsFrom.push_back(merged.stations.size());
        merged.stations.insert(merged.stations.end(), part.stations.begin(), part.stations.end());
    }
    merged.receivedMs.reserve(total);
    merged.values.reserve(total);
    merged.suspect.reserve(total);
    merged.stationOf.reserve(total);
    // Stations' frames come in runs (a pass each), so the merge copies runs: the part with
    // the earliest next point gives every point before the others' next ones at once. On
    // equal times an earlier part's points come first.
    std::vector<std::size_t> next(parts.size(), 0);
    constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
    const auto head = [&](std::size_t part) {
        return next[part] < parts[part].receivedMs.size() ? parts[part].receivedMs[next[part]]
                                                          : kNone;
    };
    for (;;) {
        std::size_t from = parts.size();
        for (std::size_t part = 0; part < parts.size(); ++part) {
            // The earliest head wins, ties going to the lowest part through the strict compare, so
            // every earlier part's head is later than this one.
            if (head(part) != kNone && (from == parts.size() || head(part) < head(from))) {
                from = part;
            }
        }
        if (from == parts.size()) {
            break;
        }
        // Taken while before every later part's next point and not after an earlier one's.
        std::int64_t beforeEarlier = kNone;
        std::int64_t notAfterLater = kNone;
        for (std::size_t part = 0; part < parts.size(); ++part) {
            if (part < from) {
                beforeEarlier = std::min(beforeEarlier, head(part));
            } else if (part > from) {
                notAfterLater = std::min(notAfterLater, head(part));
            }
        }
        const ChannelSeries& part = parts[from];
        const auto begin = part.receivedMs.begin() + static_cast<std::ptrdiff_t>(next[from]);
        // Points up to and including the later parts' earliest head are taken, then only those
        // strictly before the earlier parts' earliest head: parts [5, 7] and [3, 5, 6] give 3,
        // part 0's 5, part 1's 5 and 6, then 7.
        auto end = std::upper_bound(begin, part.receivedMs.end(), notAfterLater);
        end = std::lower_bound(begin, end, beforeEarlier);
        const auto first = static_cast<std::ptrdiff_t>(next[from]);
        const auto last = end - part.receivedMs.begin();
        merged.receivedMs.insert(merged.receivedMs.end(), begin, end);
        merged.values.insert(merged.values.end(), part.values.begin() + first,
                             part.values.begin() + last);
        merged.suspect.insert(merged.suspect.end(), part.suspect.begin() + first,
                              part.suspect.begin() + last);
        for (std::ptrdiff_t i = first; i < last; ++i) {
            // A point past the part's stationOf entries counts as its first station; the merged
            // index is capped at 0xFFFF to fit the uint16.
            const std::size_t station =
                stationsFrom[from] +
                (static_cast<std::size_t>(i) < part.stationOf.size() ? part.stationOf[i] : 0);
            merged.stationOf.push_back(
                static_cast<std::uint16_t>(std::min<std::size_t>(station, 0xFFFF)));
        }
        next[from] = static_cast<std::size_t>(last);
    }
    return merged;
}

}  // namespace selvano
