// A station's frames packed into blocks of consecutive frames, every channel's decoded
// values kept column by column. One channel over a million frames is then a few thousand
// rows to read and unpack instead of a million lines to step through and decode. The
// blocks are written as frames are stored, so they hold exactly what decoding the lines
// in time order gives, the thermistor resistance carried from frame to frame included.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/frame_store.h"
#include "decoder/frame_format.h"

namespace selvano {

// Frames per block: small enough that rewriting the newest block for one live frame is
// cheap, large enough that a million frames are a few thousand rows.
inline constexpr std::uint32_t kFramesPerBlock = 512;

// One block as it is stored: its time span, its frames' times and each channel's column.
struct ChannelBlock {
    std::int64_t firstMs = 0;
    std::int64_t lastMs = 0;
    std::uint32_t frames = 0;
    double ohmsAfter = 0;  // the thermistor resistance carried past the block's last frame
    std::string times;     // packed reception times
    std::array<std::string, kChannelCount> channels;  // packed values, by slot
};

// Decodes frame lines in time order into blocks. Frames of one millisecond never straddle
// two blocks, so a block is found by its first millisecond alone.
class ChannelBlockBuilder {
  public:
    // ohms: the resistance carried from the frames before the first one added.
    explicit ChannelBlockBuilder(double ohms);

    // lowestConfidence: how surely the frame was heard, as the archive keeps it; a frame
    // heard uncertainly marks its points suspect (SuspectPoint, channel_series.h).
    void Add(std::int64_t receivedMs, std::string_view line, std::optional<float> lowestConfidence);
    // The blocks made so far, the last one possibly not full.
    std::vector<ChannelBlock> Finish();

  private:
    void Close();

    double ohms_;
    std::vector<std::int64_t> times_;
    std::array<std::vector<double>, kChannelCount> values_;
    std::array<std::vector<bool>, kChannelCount> written_;
    std::array<std::vector<bool>, kChannelCount> suspect_;
    std::vector<ChannelBlock> blocks_;
};

// A station's blocks and frames as a store keeps them, in the store's own SQL, for
// RepackStation.
class ChannelBlockRows {
  public:
    virtual ~ChannelBlockRows() = default;
    // The first millisecond of the station's last block that starts at or before atMs.
    virtual Expected<std::optional<std::int64_t>, std::string> BlockStartingBy(
        std::int64_t stationId, std::int64_t atMs) = 0;
    // The resistance carried past the station's last block that starts before beforeMs.
    virtual Expected<std::optional<double>, std::string> OhmsBefore(std::int64_t stationId,
                                                                    std::int64_t beforeMs) = 0;
    virtual Expected<void, std::string> DropBlocksFrom(std::int64_t stationId,
                                                       std::int64_t fromMs) = 0;
    // Adds the station's frames received at or after fromMs to builder, in the order the
    // store reads frames back.
    virtual Expected<void, std::string> AddFramesFrom(std::int64_t stationId, std::int64_t fromMs,
                                                      ChannelBlockBuilder& builder) = 0;
    virtual Expected<void, std::string> InsertBlocks(std::int64_t stationId,
                                                     std::span<const ChannelBlock> blocks) = 0;
};

// Packs a station's frames again from the block that holds fromMs on (from its first frame
// when none does), within the caller's transaction: after frames were stored from fromMs on.
Expected<void, std::string> RepackStation(ChannelBlockRows& rows, std::int64_t stationId,
                                          std::int64_t fromMs);

// RepackStation for each station from its time on (fromMsByStation).
Expected<void, std::string> RepackStations(
    ChannelBlockRows& rows, const std::map<std::int64_t, std::int64_t>& fromMsByStation);

// Appends the points of one channel of a packed block to series, those received within
// [sinceMs, untilMs]. False when the packed columns are not what a builder writes.
bool AppendChannelPoints(std::int64_t firstMs, std::string_view times, std::string_view column,
                         std::int64_t sinceMs, std::int64_t untilMs, ChannelSeries& series);

// Merges series of several stations, each in time order, into one in time order; on equal
// times the earlier series in the list comes first. Each part's stations are kept.
ChannelSeries MergedChannelSeries(std::vector<ChannelSeries> parts);

}  // namespace selvano
