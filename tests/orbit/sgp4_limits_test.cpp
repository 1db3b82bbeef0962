// Elements and times the model cannot carry give words, never a hang or a made-up state.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "iss_elements.h"
#include "orbit/sgp4.h"

namespace selvano::orbit {
namespace {

using testing_support::Iss;

// Each case changes one field of an otherwise usable ISS set, so the refusal comes from that field
// alone.
TEST(Sgp4Limits, RefusesElementsThatAreNoOrbit) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        // This is a plain function pointer, so the lambdas must not capture anything.
        void (*edit)(TwoLineElements&);
    } cases[] = {
        {"eccentricity 1", [](TwoLineElements& s) { s.eccentricity = 1.0; }},
        {"eccentricity above 1", [](TwoLineElements& s) { s.eccentricity = 1.5; }},
        {"negative eccentricity", [](TwoLineElements& s) { s.eccentricity = -0.1; }},
        {"no mean motion", [](TwoLineElements& s) { s.meanMotionRevPerDay = 0; }},
        {"nan drag", [](TwoLineElements& s) { s.bstar = nan; }},
        {"infinite inclination",
         [](TwoLineElements& s) { s.inclinationDeg = std::numeric_limits<double>::infinity(); }},
        {"nan epoch", [](TwoLineElements& s) { s.epochJulianDate = nan; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh copy, so the edits never pile up.
        TwoLineElements set = Iss();
        c.edit(set);
        const auto model = Sgp4::Create(set);
        ASSERT_FALSE(model);
        EXPECT_FALSE(model.error().empty());
    }
}

TEST(Sgp4Limits, RefusesTimesItCannotReach) {
    const auto model = Sgp4::Create(Iss());
    ASSERT_TRUE(model) << model.error();
    // Times are given in minutes from the epoch. NaN, infinity and ±2e8 minutes, about 380 years,
    // must each give an error.
    for (const double minutes : {std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(), 2e8, -2e8}) {
        EXPECT_FALSE(model->Propagate(minutes)) << minutes;
    }
}

TEST(Sgp4Limits, AnOrbitThroughTheEarthFailsWithinOneRevolution) {
    // The published model starts such an orbit (it may be seen before it comes down)...
    TwoLineElements set = Iss();
    // At the ISS's mean motion the semi-major axis is about 6720 km. An eccentricity of 0.9 then
    // puts perigee near 670 km from the earth's centre, deep below the surface.
    set.eccentricity = 0.9;
    const auto model = Sgp4::Create(set);
    ASSERT_TRUE(model) << model.error();
    // ...and says it has decayed once it reaches the ground.
    bool decayed = false;
    // One-minute steps up to 100 minutes cover more than one revolution, which lasts about 92
    // minutes at 15.72 revolutions a day.
    for (double minutes = 0; minutes < 100 && !decayed; minutes += 1) {
        const auto state = model->Propagate(minutes);
        // A failure whose message does not mention decay does not count.
        decayed = !state && state.error().find("decayed") != std::string::npos;
    }
    EXPECT_TRUE(decayed);
}

TEST(Sgp4Limits, HeavyDragDecaysWithinDaysAndSaysSo) {
    TwoLineElements set = Iss();
    set.bstar = 0.05;
    const auto model = Sgp4::Create(set);
    ASSERT_TRUE(model) << model.error();
    // Thirty days, in minutes.
    const auto later = model->Propagate(30 * 1440.0);
    ASSERT_FALSE(later);
    EXPECT_NE(later.error().find("decayed"), std::string::npos) << later.error();
}

}  // namespace
}  // namespace selvano::orbit
