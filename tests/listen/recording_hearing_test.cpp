/*
 * Tests HearRecording, which reads a recording through a RecordingReader and hands decoded lines
 * in batches to a callback, with optional cancel and progress callbacks. The fixture writes the
 * synthesised short pass as a WAV file in a scratch folder and opens it with OpenRecording. It
 * collects every batch through take into lines, so tests can compare the frame texts with the
 * synthesis. The cases cover completion with progress, cancellation, a truncated file, bad float
 * samples, reception times that match live hearing, and sample rates that are refused.
 */
#include "listen/recording_hearing.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <span>

#include "audio/recording_reader.h"
#include "common/scratch_folder.h"
#include "common/sound_file.h"
#include "common/wav_file.h"
#include "listen/live_hearing.h"

namespace selvano {
namespace {

using testing_support::ScratchFolder;

class RecordingHearing : public testing::Test {
  protected:
    // The short pass as a WAV file, cut to keep bytes of its data when keep is set.
    std::unique_ptr<RecordingReader> Recording(std::size_t keep = std::string::npos) {
        // With keep left at npos, substr keeps the whole file; otherwise the file is cut after
        // keep bytes, header included.
        const std::string bytes =
            testing_support::WavBytes(pass.samples, testing_support::kShortPassRate);
        RecordingOpening opening = OpenRecording(folder.Write("pass.wav", bytes.substr(0, keep)));
        // A failed opening is reported as a test failure and returns null.
        if (!opening) {
            ADD_FAILURE() << opening.error();
            return nullptr;
        }
        // The opening holds the reader, and moving it out gives the test sole ownership.
        return std::move(*opening);
    }

    std::vector<std::string> FrameTexts() const {
        std::vector<std::string> frames;
        for (const ReceivedLine& line : lines) {
            if (line.is_frame) {
                frames.push_back(line.text);
            }
        }
        return frames;
    }

    // This is the sink passed to HearRecording: it appends each batch to lines in the order the
    // batches arrive.
    const std::function<void(std::vector<ReceivedLine>&&)> take =
        [this](std::vector<ReceivedLine>&& batch) {
            lines.insert(lines.end(), batch.begin(), batch.end());
        };

    ScratchFolder folder;
    SynthesizedPass pass = testing_support::ShortPass();
    std::vector<ReceivedLine> lines;
};

TEST_F(RecordingHearing, HearsEveryFrameWithProgressUpToTheWhole) {
    std::vector<double> shares;
    const auto reader = Recording();
    const HearingResult result = HearRecording(
        *reader, take,
        {.cancelled = {}, .progress = [&](double share) { shares.push_back(share); }});
    EXPECT_EQ(result.end, HearingEnd::Complete);
    EXPECT_TRUE(result.error.empty());
    EXPECT_EQ(FrameTexts(), pass.frames);
    ASSERT_FALSE(shares.empty());
    // The progress shares never go back, and the last one is the whole recording, 1.0.
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_DOUBLE_EQ(shares.back(), 1.0);
}

TEST_F(RecordingHearing, CancelStopsBetweenBlocksAndDropsWhatIsHeldBack) {
    int asked = 0;
    double lastShare = 0;
    const auto reader = Recording();
    const HearingResult result =
        HearRecording(*reader, take,
                      {.cancelled = [&] { return ++asked > 3; },
                       .progress = [&](double share) { lastShare = share; }});
    EXPECT_EQ(result.end, HearingEnd::Cancelled);
    EXPECT_EQ(asked, 4);
    EXPECT_GT(lastShare, 0.0);
    // Three blocks are well under a fifth of the recording.
    EXPECT_LT(lastShare, 0.2);
    // Frames that were heard but not yet handed out are dropped on cancel, so no frame reaches
    // take.
    EXPECT_TRUE(FrameTexts().empty());
}

TEST_F(RecordingHearing, ATruncatedRecordingHandsOutWhatWasHeardAndFails) {
    // Cut after about three frames of the four.
    const auto reader = Recording(44 + pass.samples.size() * 2 * 3 / 4);
    const HearingResult result = HearRecording(*reader, take);
    EXPECT_EQ(result.end, HearingEnd::Failed);
    EXPECT_NE(result.error.find("pass.wav"), std::string::npos) << result.error;
    // The error names the file and says it was truncated. The frames heard before the cut are
    // still handed out, beginning with the first.
    EXPECT_NE(result.error.find("truncated"), std::string::npos) << result.error;
    const std::vector<std::string> frames = FrameTexts();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), pass.frames.front());
}

TEST_F(RecordingHearing, NonFiniteAndHugeSamplesAreToldOnceAndTheFramesStillHeard) {
    std::vector<float> samples = pass.samples;
    samples[4000] = std::numeric_limits<float>::quiet_NaN();
    samples[24000] = std::numeric_limits<float>::infinity();
    // One NaN and one infinity count as not numbers, while 1e30 lies beyond eight times full scale
    // and is clipped. All three are told in a single notice prefixed by the path.
    samples[40000] = 1e30F;
    const std::string path = (folder.Path() / "float.wav").string();
    ASSERT_TRUE(testing_support::WriteSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                                testing_support::kShortPassRate, samples));
    RecordingOpening opening = OpenRecording(path);
    ASSERT_TRUE(opening) << opening.error();
    const HearingResult result = HearRecording(**opening, take);
    EXPECT_EQ(result.end, HearingEnd::Complete) << result.error;
    EXPECT_EQ(FrameTexts(), pass.frames);
    EXPECT_EQ(result.notice, path +
                                 ": 2 samples not a number or infinite (heard as silence); 1 "
                                 "sample beyond 8 times full scale (clipped there)");
}

TEST_F(RecordingHearing, FramesAreDatedByTheirEndAsWhenHeardLive) {
    // The same pass recorded from a known moment, and heard live from that moment on:
    // every frame gets the same reception time either way, when its last key-up was heard.
    const ReceptionTime start =
        ReceptionTime(std::chrono::sys_days(std::chrono::year(2026) / 11 / 14)) +
        std::chrono::hours(18) + std::chrono::minutes(37);
    const auto reader = Recording();
    HearRecording(*reader, take);
    std::vector<ReceptionTime> recorded;
    for (const ReceivedLine& line : lines) {
        if (line.is_frame) {
            // ReceivedAt dates a line from the recording's start, and the check requires each
            // frame's time to lie more than 5 seconds past its start_seconds.
            recorded.push_back(ReceivedAt(start, line));
            EXPECT_GT(recorded.back() - start,
                      std::chrono::milliseconds(std::llround((line.start_seconds + 5) * 1000)));
        }
    }
    const auto rate = static_cast<double>(testing_support::kShortPassRate);
    LiveHearing live(rate, {SampleKind::Float, 1});
    std::vector<ReceptionTime> heard_live;
    // Blocks of a fiftieth of a second, each stamped with the moment its last sample was recorded,
    // as a sound card's clock would stamp them.
    const std::size_t block = testing_support::kShortPassRate / 50;
    for (std::size_t at = 0; at < pass.samples.size(); at += block) {
        const std::size_t count = std::min(block, pass.samples.size() - at);
        const auto bytes = std::as_bytes(std::span(pass.samples).subspan(at, count));
        const auto now = start + std::chrono::milliseconds(
                                     std::llround(static_cast<double>(at + count) / rate * 1000));
        live.Hear(bytes, now);
        for (const HeardLine& line : live.TakeLines()) {
            if (line.line.is_frame) {
                heard_live.push_back(line.received);
            }
        }
    }
    ASSERT_EQ(recorded.size(), pass.frames.size());
    ASSERT_EQ(heard_live.size(), recorded.size());
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        // The recorded time and the live time of the same frame must agree within 100 ms.
        EXPECT_LE(std::chrono::abs(recorded[i] - heard_live[i]), std::chrono::milliseconds(100))
            << FormatReceptionTime(recorded[i]) << " " << FormatReceptionTime(heard_live[i]);
    }
}

TEST_F(RecordingHearing, RatesTheReceiverCannotHearAreRefusedAtOnce) {
    // A 16 KB WAV may claim any rate: too low for the tone, or absurdly high.
    for (const std::uint32_t rate : {16U, 1000U, 3999U, 2147483647U}) {
        SCOPED_TRACE(rate);
        const std::string bytes =
            testing_support::WavBytes(std::vector<float>(8000, 0.25F), static_cast<int>(rate));
        RecordingOpening opening = OpenRecording(folder.Write("odd.wav", bytes));
        ASSERT_TRUE(opening) << opening.error();
        const HearingResult result = HearRecording(**opening, take);
        EXPECT_EQ(result.end, HearingEnd::Failed);
        EXPECT_NE(result.error.find("odd.wav: cannot hear this recording: its sample rate of " +
                                    std::to_string(rate) + " Hz is too"),
                  std::string::npos)
            << result.error;
        EXPECT_TRUE(lines.empty());
    }
}

}  // namespace
}  // namespace selvano
