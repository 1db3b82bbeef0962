/*
 * Runs ListenAsStation on a fake clock and a fake audio source that plays a synthesized beacon,
 * and checks what it does. StationRun holds the fakes, the output buffer and the lines told to the
 * operator. Its Listen builds a CSV frame writer, with sky columns only when a pass schedule is
 * given, and a LogDecoder over that writer, then listens until the stop predicate holds. Rows and
 * ParseUtc read the written CSV back, so each test can compare openings, reads, rows and messages
 * against the predicted passes or the planned input gaps.
 */
#include "station/station_listening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <sstream>

#include "../orbit/iss_elements.h"
#include "audio/recording_start_time.h"
#include "receiver/synth/beacon_synth.h"
#include "records/frame_writer.h"
#include "station_fakes.h"

namespace selvano {
namespace {

using namespace std::chrono_literals;
using testing_support::FakeClock;
using testing_support::FakeSource;

// Fractional seconds since the epoch, so reception times compare directly with orbit predictions,
// which are given in Unix seconds.
double UnixSeconds(ReceptionTime time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

// Rounds to the nearest millisecond; for example 1.8e9 s becomes 1800000000000 ms.
ReceptionTime TimeOf(double unixSeconds) {
    return ReceptionTime(std::chrono::milliseconds(std::llround(unixSeconds * 1000)));
}

// A few frames keyed right after the input is opened, as a pass begins.
SynthesizedPass Beacon(int frames) {
    // Uses the fake source's sample rate, so the sample count divided by kRate is the beacon's
    // length in seconds, which the stop test relies on.
    PassSettings settings;
    settings.sample_rate = FakeSource::kRate;
    settings.wpm = 30;
    settings.frames = frames;
    settings.snr_db = 25;
    return SynthesizePass(settings);
}

// The CSV a run wrote, a map of column name to value per row.
std::vector<std::map<std::string, std::string>> Rows(const std::string& csv) {
    std::istringstream in(csv);
    std::string line;
    // The first line is the header; its names become the keys of every later row.
    std::getline(in, line);
    std::vector<std::string> names;
    std::istringstream header(line);
    for (std::string name; std::getline(header, name, ',');) {
        names.push_back(name);
    }
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(in, line)) {
        std::map<std::string, std::string> row;
        // A comma is appended so that a row ending in an empty cell still yields that cell: "a,b,"
        // would give only "a" and "b" without it. Cells past the header's count are ignored, and a
        // short row leaves keys out, so row.at throws on them.
        std::istringstream cells(line + ",");
        std::string cell;
        for (std::size_t i = 0; i < names.size() && std::getline(cells, cell, ','); ++i) {
            row[names[i]] = cell;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

ReceptionTime ParseUtc(const std::string& text) {
    // "2008-09-20T18:37:02.800Z"
    const auto seconds = ParseRecordingTime(text.substr(0, 19) + "Z");
    const int millis = std::stoi(text.substr(20, 3));
    return ReceptionTime(*seconds) + std::chrono::milliseconds(millis);
}

// One run of the listening with its fakes and what it wrote and said.
struct StationRun {
    // The source is given the clock, which works because clock is declared before source and is
    // therefore built first.
    explicit StationRun(ReceptionTime start, std::vector<float> audio)
        : clock(start), source(clock, std::move(audio)) {}

    // The writer's columns depend on whether a schedule is given, and it is begun on the output
    // text before the decoder is made. Every operator line is collected in told, and the way
    // listening ended is kept in end.
    void Listen(PassSchedule* schedule, std::function<bool()> stop) {
        const auto writer =
            MakeFrameWriter(OutputFormat::Csv, {source.Name()},
                            schedule ? FrameColumns::ReceptionAndSky : FrameColumns::Reception);
        writer->Begin(out.Text());
        LogDecoder decoder(*writer, out);
        StationListening listening{
            source,          clock, decoder, [&](const std::string& line) { told.push_back(line); },
            std::move(stop), {}};
        // Set after construction; the tests pass nullptr to listen without any pass schedule.
        listening.schedule = schedule;
        end = ListenAsStation(listening);
    }

    // Counts lines that contain part anywhere, so a short part such as "is back" also matches
    // longer messages.
    std::size_t Told(const std::string& part) const {
        return static_cast<std::size_t>(
            std::count_if(told.begin(), told.end(),
                          [&](const auto& line) { return line.find(part) != std::string::npos; }));
    }

    FakeClock clock;
    FakeSource source;
    OutputBuffer out;
    std::vector<std::string> told;
    ListeningEnd end = ListeningEnd::Stopped;
};

// One fixed station place, shared by the schedule and the test's own predictions so that both see
// the same passes.
const orbit::GeodeticPosition kStation{41.8, 12.34, 50};
constexpr double kMinElevation = 10;

// Uses the same elements, epoch, station and minimum elevation as the day test's PredictPasses
// call, so the schedule and the expected pass list agree.
PassSchedule IssSchedule() {
    const orbit::TwoLineElements set = orbit::testing_support::Iss();
    return PassSchedule(*orbit::Sgp4::Create(set), set.epochUnixSeconds, kStation, kMinElevation);
}

TEST(StationListening, ASimulatedDayListensOnlyDuringEachPassAndPlacesItsFramesInTheSky) {
    const orbit::TwoLineElements set = orbit::testing_support::Iss();
    const double dayStart = set.epochUnixSeconds;
    const auto model = orbit::Sgp4::Create(set);
    const auto passes = orbit::PredictPasses(*model, set.epochUnixSeconds, kStation,
                                             {dayStart, dayStart + 86400, kMinElevation});
    ASSERT_TRUE(passes);
    ASSERT_GE(passes->size(), 2U) << "the day should hold passes to listen to";

    const SynthesizedPass beacon = Beacon(3);
    PassSchedule schedule = IssSchedule();
    // Every opening of the input plays the same beacon, so each pass is expected to hear all of
    // its frames.
    StationRun run(TimeOf(dayStart), beacon.samples);
    const ReceptionTime dayEnd = TimeOf(dayStart + 86400);
    // The stop predicate reads the fake clock, so a full simulated day ends when that clock
    // reaches dayEnd.
    run.Listen(&schedule, [&] { return run.clock.Now() >= dayEnd; });
    EXPECT_EQ(run.end, ListeningEnd::Stopped);

    // The input is opened at each pass's start and closed within a read of its end.
    ASSERT_EQ(run.source.openings.size(), passes->size());
    for (std::size_t i = 0; i < passes->size(); ++i) {
        const auto& opening = run.source.openings[i];
        const orbit::Pass& pass = (*passes)[i];
        // The input opens within 10 ms of the predicted start. It closes no earlier than 10 ms
        // before the end and less than 0.6 s after it, which leaves room for one read.
        EXPECT_NEAR(UnixSeconds(opening.opened), pass.start.unixSeconds, 0.01) << "pass " << i;
        ASSERT_TRUE(opening.closed) << "pass " << i;
        EXPECT_GE(UnixSeconds(*opening.closed), pass.end.unixSeconds - 0.01) << "pass " << i;
        EXPECT_LT(UnixSeconds(*opening.closed), pass.end.unixSeconds + 0.6) << "pass " << i;
    }
    // Nothing is heard between passes: every read lies within one.
    for (const ReceptionTime read : run.source.reads) {
        // A read counts as inside a pass when it lies in [start − 10 ms, end).
        const double t = UnixSeconds(read);
        EXPECT_TRUE(std::any_of(passes->begin(), passes->end(),
                                [&](const orbit::Pass& pass) {
                                    return t >= pass.start.unixSeconds - 0.01 &&
                                           t < pass.end.unixSeconds;
                                }))
            << "read at " << FormatReceptionTime(read);
    }

    // Every pass heard its frames, each with the pass and where the satellite stood when
    // its last key-up was heard.
    const auto rows = Rows(run.out.Text());
    EXPECT_EQ(rows.size(), beacon.frames.size() * passes->size());
    std::map<std::string, int> framesPerPass;
    for (const auto& row : rows) {
        const ReceptionTime received = ParseUtc(row.at("received_utc"));
        const ReceptionTime passStart = ParseUtc(row.at("pass_start_utc"));
        // Each row's pass start is matched to a predicted pass within 1 ms. The row's azimuth and
        // elevation must then agree with SGP4 at the received time within 0.006°, and that
        // elevation must not fall below the minimum.
        const auto pass = std::find_if(passes->begin(), passes->end(), [&](const orbit::Pass& p) {
            return std::abs(p.start.unixSeconds - UnixSeconds(passStart)) < 0.001;
        });
        ASSERT_NE(pass, passes->end()) << row.at("pass_start_utc");
        EXPECT_GE(UnixSeconds(received), pass->start.unixSeconds);
        const auto sky =
            orbit::SkyPointAt(*model, set.epochUnixSeconds, kStation, UnixSeconds(received));
        EXPECT_NEAR(std::stod(row.at("azimuth_deg")), sky->azimuthDeg, 0.006);
        EXPECT_NEAR(std::stod(row.at("elevation_deg")), sky->elevationDeg, 0.006);
        EXPECT_GE(sky->elevationDeg, kMinElevation - 0.01);
        ++framesPerPass[row.at("pass_start_utc")];
    }
    for (const auto& [pass, frames] : framesPerPass) {
        EXPECT_EQ(frames, static_cast<int>(beacon.frames.size())) << pass;
    }
    // The operator is told of each pass before it comes, once.
    EXPECT_EQ(run.Told("next pass from"), passes->size() + 1);  // and the one after the day
    EXPECT_EQ(run.Told("the pass is over"), passes->size());
}

TEST(StationListening, AnInputThatGoesIsWaitedForAndTakenUpAgainSayingSoOnce) {
    const SynthesizedPass beacon = Beacon(2);
    // An arbitrary Unix time; with no schedule, listening starts at once.
    const ReceptionTime start = TimeOf(1.8e9);
    StationRun run(start, beacon.samples);
    // Gone for a minute, after the first frames; the beacon plays again when it is back.
    run.source.goneFrom = start + 2min;
    run.source.goneUntil = start + 3min;
    run.Listen(nullptr, [&] { return run.clock.Now() >= start + 5min; });

    EXPECT_EQ(run.source.openings.size(), 2U);
    EXPECT_GE(run.source.openTries, 50) << "looked for about once a second while it was gone";
    EXPECT_EQ(run.Told("has gone (it was unplugged)"), 1U);
    EXPECT_EQ(run.Told("is back: listening again"), 1U);
    EXPECT_EQ(run.Told("cannot listen"), 0U);
    ASSERT_EQ(run.source.openings.size(), 2U);
    EXPECT_LE(run.source.openings[1].opened - (start + 3min), 1s);
    // Both hearings' frames, dated by the clock of each.
    const auto rows = Rows(run.out.Text());
    ASSERT_EQ(rows.size(), 2 * beacon.frames.size());
    // rows[1] is the first hearing's second frame, heard before the gap. rows[2] is the first
    // frame of the second hearing, after the gap, and it repeats beacon.frames[0] because the
    // beacon plays again.
    EXPECT_LT(ParseUtc(rows[1].at("received_utc")), start + 2min);
    EXPECT_GT(ParseUtc(rows[2].at("received_utc")), start + 3min);
    EXPECT_EQ(rows[2].at("raw"), beacon.frames[0]);
}

TEST(StationListening, AnInputMissingAtTheStartIsToldOnceAndHeardWhenItComes) {
    const SynthesizedPass beacon = Beacon(1);
    const ReceptionTime start = TimeOf(1.8e9);
    StationRun run(start, beacon.samples);
    // Gone from the very first open, so the "cannot listen" message is told once. When the input
    // comes back after 30 s, its one frame is still written.
    run.source.goneFrom = start;
    run.source.goneUntil = start + 30s;
    run.Listen(nullptr, [&] { return run.clock.Now() >= start + 2min; });
    EXPECT_EQ(run.Told("cannot listen to 'fake input': it is unplugged; waiting for it"), 1U);
    EXPECT_EQ(run.Told("is back"), 1U);
    EXPECT_EQ(Rows(run.out.Text()).size(), 1U);
}

TEST(StationListening, AStopInTheMiddleOfAFrameFinishesItOrSaysItIsLost) {
    const SynthesizedPass beacon = Beacon(2);
    const ReceptionTime start = TimeOf(1.8e9);
    // Stops at several points of the second frame's keying; the first frame is always
    // written, the second whole or said to be lost, never half.
    const double length = static_cast<double>(beacon.samples.size()) / FakeSource::kRate;
    for (const double share : {0.55, 0.7, 0.85}) {
        StationRun run(start, beacon.samples);
        const auto stopAt = start + std::chrono::milliseconds(std::llround(length * share * 1000));
        run.Listen(nullptr, [&] { return run.clock.Now() >= stopAt; });
        const auto rows = Rows(run.out.Text());
        ASSERT_GE(rows.size(), 1U) << share;
        EXPECT_EQ(rows[0].at("raw"), beacon.frames[0]) << share;
        // Either outcome is accepted: the second frame written whole, or exactly one "is lost"
        // message.
        if (rows.size() == 2) {
            EXPECT_EQ(rows[1].at("raw"), beacon.frames[1]) << share;
        } else {
            EXPECT_EQ(run.Told("is lost"), 1U) << share;
        }
        // The output ends with a newline, so no partial line was left behind.
        EXPECT_TRUE(run.out.Text().ends_with('\n'));
    }
}

}  // namespace
}  // namespace selvano
