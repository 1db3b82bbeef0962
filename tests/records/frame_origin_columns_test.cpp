// The columns after `suspect`: where a frame starts in a recording, when it was received
// and how surely it was heard, filled where the input knows them and empty elsewhere.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "common/reference_frame.h"
#include "records/frame_writer.h"
#include "records/log_decoder.h"

namespace selvano {
namespace {

using namespace std::chrono;

const std::string& kFrame = testing_support::kReferenceFrame;

// 2026-11-14 is day 20771 after 1970-01-01; 18:37:02.800 is 67022800 ms into it.
const ReceptionTime kReceived = ReceptionTime(milliseconds(20771LL * 86400000 + 67022800));

// The reference frame as a receiver hears it, with its words apart: "00001 CC80800001E2401F0A00",
// every character sure but the second one of the current field (position 9).
const std::string kHeardLine = "00001 CC80800001E2401F0A00";
std::vector<float> HeardConfidence() {
    std::vector<float> confidence(kHeardLine.size(), 0.875F);
    confidence[5] = 1;      // the space
    confidence[9] = 0.25F;  // position 9 of the frame line, one past the space
    return confidence;
}

// The output of format for the frame heard from a recording, then the same frame from text.
// With the sky's columns, the frame heard is placed in a pass that began at 18:34 UTC, the
// satellite just west of north (359.996 degrees, written as north) and 7.5 degrees up.
std::string Written(OutputFormat format, FrameColumns columns = FrameColumns::Reception) {
    OutputBuffer out;
    const auto writer = MakeFrameWriter(format, {"pass.wav"}, columns);
    writer->Begin(out.Text());
    LogDecoder decoder(*writer, out);
    const std::vector<float> confidence = HeardConfidence();
    LineOrigin origin;
    origin.recordingSeconds = 12.5;
    origin.receivedUtc = kReceived;
    origin.confidence = confidence;
    origin.sky = FrameSky{kReceived - 3min - 2800ms, 359.996, 7.5};
    decoder.DecodeLine(kHeardLine, "pass.wav", 3, origin);
    decoder.DecodeLine(kFrame, "pass.txt", 1);
    return out.Text();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST(ReceptionTime, IsIsoUtcWithMilliseconds) {
    EXPECT_EQ(FormatReceptionTime(kReceived), "2026-11-14T18:37:02.800Z");
    EXPECT_EQ(FormatReceptionTime(ReceptionTime(milliseconds(5))), "1970-01-01T00:00:00.005Z");
}

TEST(FrameOriginColumns, CsvAppendsThemAndLeavesThemEmptyForText) {
    const std::vector<std::string> lines = Lines(Written(OutputFormat::Csv));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].ends_with(
        ",abnormality_counter,suspect,recording_time_s,received_utc,lowest_confidence"));
    // The uncertain character makes the current suspect, as a copy error would.
    EXPECT_TRUE(lines[1].starts_with("pass.wav,3,1," + kFrame + ","));
    EXPECT_TRUE(lines[1].ends_with(",battery_current_ma,12.5,2026-11-14T18:37:02.800Z,0.25"));
    EXPECT_TRUE(lines[2].ends_with(",10,,,,"));
}

TEST(FrameOriginColumns, JsonGivesThemOrNull) {
    const std::vector<std::string> lines = Lines(Written(OutputFormat::Json));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with(
        "\"suspect\":[\"battery_current_ma\"],\"recording_time_s\":12.5,"
        "\"received_utc\":\"2026-11-14T18:37:02.800Z\",\"lowest_confidence\":0.25}"));
    EXPECT_TRUE(
        lines[1].ends_with("\"suspect\":[],\"recording_time_s\":null,\"received_utc\":null,"
                           "\"lowest_confidence\":null}"));
}

TEST(FrameOriginColumns, TableShowsThemShortAndBlank) {
    const std::vector<std::string> lines = Lines(Written(OutputFormat::Table));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].ends_with("  Time [s]            Received (UTC)  Conf"));
    EXPECT_TRUE(lines[1].ends_with("      12.5  2026-11-14T18:37:02.800Z  0.25"));
    // A row of text input ends with the counter, without the blank cells' spaces.
    EXPECT_TRUE(lines[2].ends_with(" 10"));
}

TEST(FrameOriginColumns, APassScheduleAddsThePassAzimuthAndElevationAfterTheOthers) {
    const struct {
        OutputFormat format;
        std::size_t header;  // lines before the first frame
        std::string headerEnd;
        std::string heardEnd;
        std::string textEnd;
    } cases[] = {
        {OutputFormat::Csv, 1, ",lowest_confidence,pass_start_utc,azimuth_deg,elevation_deg",
         ",0.25,2026-11-14T18:34:00.000Z,0.00,7.50", ",10,,,,,,"},
        {OutputFormat::Json, 0, "",
         "\"lowest_confidence\":0.25,\"pass_start_utc\":\"2026-11-14T18:34:00.000Z\","
         "\"azimuth_deg\":0.00,\"elevation_deg\":7.50}",
         "\"pass_start_utc\":null,\"azimuth_deg\":null,\"elevation_deg\":null}"},
        {OutputFormat::Table, 1, "  Conf          Pass start (UTC)  Az [deg]  El [deg]",
         "  0.25  2026-11-14T18:34:00.000Z      0.00      7.50", " 10"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines =
            Lines(Written(c.format, FrameColumns::ReceptionAndSky));
        ASSERT_EQ(lines.size(), c.header + 2) << lines.front();
        if (c.header > 0) {
            EXPECT_TRUE(lines[0].ends_with(c.headerEnd)) << lines[0];
        }
        EXPECT_TRUE(lines[c.header].ends_with(c.heardEnd)) << lines[c.header];
        EXPECT_TRUE(lines[c.header + 1].ends_with(c.textEnd)) << lines[c.header + 1];
    }
    // Without a schedule the columns are those of every run, also for a frame that has a sky.
    EXPECT_EQ(Written(OutputFormat::Csv).find("pass_start_utc"), std::string::npos);
}

}  // namespace
}  // namespace selvano
