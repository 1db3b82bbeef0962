/*
 * Checks PredictPasses against a brute-force scan that samples the sky once a second. The ISS set
 * is searched over two days at several minimum elevations, and each predicted pass must bracket
 * its sampled counterpart. A near-geostationary set must give a single pass clipped to the whole
 * span. Heavy drag must end the search with an error naming the decay and a date. Stations or
 * spans that make no sense must be refused with a message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "iss_elements.h"
#include "orbit/pass_prediction.h"

namespace selvano::orbit {
namespace {

using testing_support::Iss;

// The passes as a second-by-second look at the sky sees them.
std::vector<Pass> PassesBySeconds(const Sgp4& model, double epoch, const GeodeticPosition& station,
                                  const PassSearch& search) {
    std::vector<Pass> passes;
    bool up = false;
    // Samples fall on whole seconds from the span's start and include the stop time only when it
    // lies a whole number of seconds away.
    for (double t = search.fromUnixSeconds; t <= search.toUnixSeconds; t += 1) {
        const SkyPoint point = *SkyPointAt(model, epoch, station, t);
        // The comparison is strict, so a sample exactly at the minimum counts as down.
        const bool nowUp = point.elevationDeg > search.minElevationDeg;
        if (nowUp && !up) {
            // A rising edge opens a pass with start, highest and end all at this sample. A pass
            // already up at the first sample also opens there, with both under-way flags still
            // false.
            passes.push_back(Pass{point, point, point, false, false});
        }
        // Only reached while up, so the rising edge has already pushed the pass that back() names.
        // The strict comparison keeps the earliest of equal maxima.
        if (nowUp && point.elevationDeg > passes.back().highest.elevationDeg) {
            passes.back().highest = point;
        }
        if (nowUp) {
            // The end trails the last sample seen up, so it lies at most one second before the
            // true setting.
            passes.back().end = point;
        }
        up = nowUp;
    }
    return passes;
}

TEST(PassPrediction, FindsThePassesASecondBySecondLookFinds) {
    const TwoLineElements set = Iss();
    const auto model = Sgp4::Create(set);
    ASSERT_TRUE(model);
    const GeodeticPosition station{41.80, 12.34, 120};
    // A high minimum makes passes of a few seconds, shorter than the sampling step.
    for (const double minimum : {0.0, 10.0, 45.0, 75.0}) {
        SCOPED_TRACE(minimum);
        // The span starts at the element epoch, so propagation begins at zero minutes.
        const PassSearch search{set.epochUnixSeconds, set.epochUnixSeconds + 2 * 86400.0, minimum};
        const auto passes = PredictPasses(*model, set.epochUnixSeconds, station, search);
        ASSERT_TRUE(passes) << passes.error();
        const auto expected = PassesBySeconds(*model, set.epochUnixSeconds, station, search);
        // Equal counts mean no pass is dropped or split, even at 75 degrees where passes last only
        // a few seconds.
        ASSERT_EQ(passes->size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Pass& p = (*passes)[i];
            const Pass& e = expected[i];
            // Crossings fall within the second before the first sample seen up and the
            // second after the last, to the search's tenth of a second.
            EXPECT_GT(p.start.unixSeconds, e.start.unixSeconds - 1.0);
            EXPECT_LE(p.start.unixSeconds, e.start.unixSeconds + 0.1);
            EXPECT_GE(p.end.unixSeconds, e.end.unixSeconds - 0.1);
            EXPECT_LT(p.end.unixSeconds, e.end.unixSeconds + 1.0);
            EXPECT_NEAR(p.start.elevationDeg, minimum, 0.05);
            EXPECT_NEAR(p.end.elevationDeg, minimum, 0.05);
            // A refined maximum can fall between whole seconds, so the predicted one must be at
            // least as high as every sampled second.
            EXPECT_GE(p.highest.elevationDeg, e.highest.elevationDeg - 1e-6);
            EXPECT_NEAR(p.highest.unixSeconds, e.highest.unixSeconds, 1.0);
            EXPECT_NEAR(p.highest.azimuthDeg, e.highest.azimuthDeg, 1.0);
            // The ISS passes in this span all rise and set inside it.
            EXPECT_FALSE(p.underWayAtSpanStart || p.underWayAtSpanEnd);
        }
        if (minimum == 0.0) {
            // A low station-keeping orbit is seen several times a day from 42 degrees north.
            EXPECT_GE(passes->size(), 6u);
        }
    }
}

TEST(PassPrediction, AGeostationarySatelliteIsOnePassAcrossTheWholeSpan) {
    const auto set = ParseTwoLineElements(
        "1 28626U 05008A   06176.46683397 -.00000205  00000-0  10000-3 0  2190",
        "2 28626   0.0019 286.9433 0000335  13.7918  55.6504  1.00270176  4891",
        {.checkChecksums = false});
    ASSERT_TRUE(set) << set.error();
    const auto model = Sgp4::Create(*set);
    ASSERT_TRUE(model);
    const double epoch = set->epochUnixSeconds;
    // The station on the equator under the satellite.
    double bestLongitude = 0;
    double bestElevation = -90;
    for (double longitude = -180; longitude < 180; longitude += 10) {
        const auto point = SkyPointAt(*model, epoch, {0, longitude, 0}, epoch);
        if (point->elevationDeg > bestElevation) {
            bestElevation = point->elevationDeg;
            bestLongitude = longitude;
        }
    }
    const auto passes =
        PredictPasses(*model, epoch, {0, bestLongitude, 0}, {epoch, epoch + 3 * 86400.0, 10});
    ASSERT_TRUE(passes) << passes.error();
    ASSERT_EQ(passes->size(), 1u);
    // The satellite is already up when the span opens and still up when it closes, so the pass is
    // clipped at both ends and flagged.
    EXPECT_TRUE((*passes)[0].underWayAtSpanStart);
    EXPECT_TRUE((*passes)[0].underWayAtSpanEnd);
    // After clipping, the start and end are the span's own bounds, exactly.
    EXPECT_DOUBLE_EQ((*passes)[0].start.unixSeconds, epoch);
    EXPECT_DOUBLE_EQ((*passes)[0].end.unixSeconds, epoch + 3 * 86400.0);
    EXPECT_GT((*passes)[0].highest.elevationDeg, 80);
}

TEST(PassPrediction, ADecayingSatelliteEndsTheSearchWithWordsAndATime) {
    TwoLineElements set = Iss();
    // This drag term is far above the ISS's own and brings the orbit down within the 60-day span.
    set.bstar = 0.05;
    const auto model = Sgp4::Create(set);
    ASSERT_TRUE(model);
    const double epoch = set.epochUnixSeconds;
    const auto passes =
        PredictPasses(*model, epoch, {41.8, 12.3, 0}, {epoch, epoch + 60 * 86400.0, 0});
    // The search fails outright rather than returning the passes found before the decay.
    ASSERT_FALSE(passes);
    EXPECT_NE(passes.error().find("decayed"), std::string::npos) << passes.error();
    // The epoch falls on day 264 of 2008, and the decay comes within 60 days, so the date in the
    // message is still in 2008.
    EXPECT_NE(passes.error().find("no passes after 2008-"), std::string::npos) << passes.error();
}

TEST(PassPrediction, RefusesASearchThatMakesNoSense) {
    const TwoLineElements set = Iss();
    const auto model = Sgp4::Create(set);
    ASSERT_TRUE(model);
    const double t = set.epochUnixSeconds;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases are, in order: a NaN start; a stop before the start; a 400-day span; a minimum of
    // 91 degrees, past the zenith; a NaN minimum; latitude 91; a NaN longitude; and a NaN height.
    const struct {
        GeodeticPosition station;
        PassSearch search;
    } cases[] = {
        {{41.8, 12.3, 0}, {nan, t, 0}},
        {{41.8, 12.3, 0}, {t, t - 1, 0}},
        {{41.8, 12.3, 0}, {t, t + 400 * 86400.0, 0}},
        {{41.8, 12.3, 0}, {t, t + 86400, 91}},
        {{41.8, 12.3, 0}, {t, t + 86400, nan}},
        {{91, 12.3, 0}, {t, t + 86400, 0}},
        {{41.8, nan, 0}, {t, t + 86400, 0}},
        {{41.8, 12.3, nan}, {t, t + 86400, 0}},
    };
    for (const auto& c : cases) {
        const auto passes = PredictPasses(*model, t, c.station, c.search);
        ASSERT_FALSE(passes);
        EXPECT_FALSE(passes.error().empty());
    }
}

}  // namespace
}  // namespace selvano::orbit
