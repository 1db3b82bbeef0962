/*
 * Tests how pass audio is kept on disk. A pass's start gives the file name, and the .flac file
 * written between Begin and End carries its first sample's time. Beginning the same pass again
 * makes a numbered second file. Prune deletes the oldest pass files past a size or age limit and
 * leaves other files in the folder alone.
 */
#include "station/pass_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <numbers>
#include <set>

#include "audio/recording_reader.h"
#include "common/scratch_folder.h"

namespace selvano {
namespace {

using namespace std::chrono;
using testing_support::ScratchFolder;

// The 400 ms past the second are dropped in the name, which shows 05.
const ReceptionTime kPassStart = sys_days{2026y / 12 / 13} + 18h + 37min + 5400ms;

std::set<std::string> FilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(PassAudio, APassIsNamedByItsStartInUtcWithNoColon) {
    EXPECT_EQ(PassAudioName(kPassStart), "selvano-pass-2026-12-13T18-37-05Z.flac");
}

TEST(PassAudio, TheFileHoldsThePassAudioAndWhenItsFirstSampleWasRecorded) {
    ScratchFolder folder;
    std::vector<std::string> told;
    // No size or age limit is set. told gathers every line the keeper reports, so an empty list
    // means it reported nothing.
    PassAudioKeeper keeper({folder.Path() / "passes", {}, {}},
                           [&](const std::string& line) { told.push_back(line); });
    std::vector<float> tone(8000);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 700 * i / 8000.0));
    }
    const ReceptionTime firstSample = kPassStart + 2s;
    keeper.Begin(kPassStart, firstSample, 8000);
    keeper.Write(tone);
    keeper.Write(tone);
    keeper.End(firstSample + 2s);
    // The input came back during the same pass: a second file beside the first.
    keeper.Begin(kPassStart, firstSample + 60s, 8000);
    keeper.Write(tone);
    keeper.End(firstSample + 61s);
    EXPECT_TRUE(told.empty());
    // The second Begin with the same pass start gets -2 before the extension instead of replacing
    // the first file.
    EXPECT_EQ(FilesIn(folder.Path() / "passes"),
              (std::set<std::string>{"selvano-pass-2026-12-13T18-37-05Z.flac",
                                     "selvano-pass-2026-12-13T18-37-05Z-2.flac"}));

    const auto opening =
        OpenRecording((folder.Path() / "passes" / PassAudioName(kPassStart)).string());
    ASSERT_TRUE(opening) << opening.error();
    EXPECT_EQ((*opening)->SampleRate(), 8000);
    // Both 8000-sample writes end up in one file, 16000 samples long.
    EXPECT_EQ((*opening)->Length(), 16000);
    ASSERT_TRUE((*opening)->StartTime());
    // The first sample was recorded at 18:37:07.4, and the start time reads back as 18:37:07.
    EXPECT_EQ(*(*opening)->StartTime(), sys_days{2026y / 12 / 13} + 18h + 37min + 7s);
    std::vector<float> heard(16000);
    ASSERT_EQ((*opening)->Read(heard), 16000U);
    for (std::size_t i = 0; i < heard.size(); i += 97) {
        EXPECT_NEAR(heard[i], tone[i % tone.size()], 1e-3) << i;
    }
}

// The file being written is kept in every case. With 2500 bytes, days 11 and 12 fit beside it, and
// adding day 10 would pass 3000. With 1000 bytes, only day 12 stays. At 01:00 on the 13th, an age
// of 2 days 2 hours removes day 10 (3 days 1 hour old) and keeps day 11 (2 days 1 hour). With no
// limits, everything stays.
TEST(PassAudio, TheOldestPassesGoPastTheSizeOrAgeAndNothingElse) {
    const struct {
        std::optional<std::uintmax_t> maxBytes;
        std::optional<seconds> maxAge;
        std::set<std::string> kept;
    } cases[] = {
        // Four passes of 1000 bytes, a day apart; the newest is being written.
        {2500,
         std::nullopt,
         {"selvano-pass-2026-12-11T00-00-00Z.flac", "selvano-pass-2026-12-12T00-00-00Z.flac",
          "selvano-pass-2026-12-13T00-00-00Z.flac"}},
        {std::nullopt,
         days{2} + hours{2},
         {"selvano-pass-2026-12-11T00-00-00Z.flac", "selvano-pass-2026-12-12T00-00-00Z.flac",
          "selvano-pass-2026-12-13T00-00-00Z.flac"}},
        {1000,
         days{30},
         {"selvano-pass-2026-12-12T00-00-00Z.flac", "selvano-pass-2026-12-13T00-00-00Z.flac"}},
        {std::nullopt,
         std::nullopt,
         {"selvano-pass-2026-12-10T00-00-00Z.flac", "selvano-pass-2026-12-11T00-00-00Z.flac",
          "selvano-pass-2026-12-12T00-00-00Z.flac", "selvano-pass-2026-12-13T00-00-00Z.flac"}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh folder with three 1000-byte pass files, the 10th to the 12th, and
        // the keeper writes into that same folder.
        ScratchFolder folder;
        for (int day = 10; day <= 12; ++day) {
            folder.Write("selvano-pass-2026-12-" + std::to_string(day) + "T00-00-00Z.flac",
                         std::string(1000, 'x'));
        }
        folder.Write("notes.txt", std::string(5000, 'x'));  // the operator's, never touched
        PassAudioKeeper keeper({folder.Path(), c.maxBytes, c.maxAge}, [](const std::string&) {});
        const ReceptionTime today = sys_days{2026y / 12 / 13};
        // Begin and one write make the 13th's file, the one being written, before Prune runs an
        // hour later.
        keeper.Begin(today, today, 8000);
        keeper.Write(std::vector<float>(8000, 0.25F));
        keeper.Prune(today + 1h);
        auto expected = c.kept;
        expected.insert("notes.txt");
        EXPECT_EQ(FilesIn(folder.Path()), expected);
    }
}

}  // namespace
}  // namespace selvano
