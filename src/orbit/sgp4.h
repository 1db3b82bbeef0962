// The SGP4 orbit model with its deep-space part (SDP4), for the mean elements of a
// two-line element set, in the revised form published with its test cases in 2006
// (the "improved" operation mode, WGS-72 constants, as the element sets are fitted).
#pragma once

#include <array>
#include <string>

#include "common/expected.h"
#include "orbit/two_line_elements.h"

namespace selvano::orbit {

// Position (km) and velocity (km/s) in the true-equator, mean-equinox frame of date.
struct StateVector {
    std::array<double, 3> positionKm{};
    std::array<double, 3> velocityKmPerS{};
};

// The earth the elements were fitted with.
struct GravityModel {
    double mu;        // km^3/s^2
    double radiusKm;  // equatorial radius
    double xke;       // sqrt(mu) in earth radii^1.5 per minute
    double j2;
    double j3;
    double j4;
};

GravityModel Wgs72Gravity();

class Sgp4 {
  public:
    // Sets the model up for one element set. Elements that are not finite, an eccentricity
    // outside [0, 1), a mean motion of zero or less, or an orbit the model cannot carry
    // from its epoch give an error in words.
    static Expected<Sgp4, std::string> Create(const TwoLineElements& set);

    // The state minutesSinceEpoch after (or before, when negative) the epoch. Fails with
    // words when the satellite has decayed or the model breaks down for that time.
    Expected<StateVector, std::string> Propagate(double minutesSinceEpoch) const;

    // Periods of 225 minutes and more: the moon's and the sun's terms are applied.
    bool IsDeepSpace() const { return deepSpace_; }

    // Propagation is bounded to this many minutes either side of the epoch (about 190
    // years), so that the resonance integration, which steps half a day at a time, always
    // ends promptly.
    static constexpr double kMaxMinutesFromEpoch = 1.0e8;

  private:
    Sgp4() = default;
    void ApplyDeepSpacePeriodics(double t, double& ep, double& inclp, double& nodep, double& argpp,
                                 double& mp) const;
    void IntegrateResonance(double t, double& em, double& argpm, double& inclm, double& mm,
                            double& nodem, double& nm) const;

    GravityModel gravity_{};
    double epochDays1950_ = 0;
    bool deepSpace_ = false;
    bool simplified_ = false;

    // Mean elements at epoch.
    double bstar_ = 0, ecco_ = 0, argpo_ = 0, inclo_ = 0, mo_ = 0, noKozai_ = 0, nodeo_ = 0;
    double noUnkozai_ = 0;
    // Secular and drag coefficients.
    double aycof_ = 0, con41_ = 0, cc1_ = 0, cc4_ = 0, cc5_ = 0, d2_ = 0, d3_ = 0, d4_ = 0;
    double delmo_ = 0, eta_ = 0, argpdot_ = 0, omgcof_ = 0, sinmao_ = 0, t2cof_ = 0;
    double t3cof_ = 0, t4cof_ = 0, t5cof_ = 0, x1mth2_ = 0, x7thm1_ = 0, mdot_ = 0;
    double nodedot_ = 0, xlcof_ = 0, xmcof_ = 0, nodecf_ = 0, gsto_ = 0;

    // Lunar and solar periodic terms.
    double e3_ = 0, ee2_ = 0, se2_ = 0, se3_ = 0, sgh2_ = 0, sgh3_ = 0, sgh4_ = 0, sh2_ = 0;
    double sh3_ = 0, si2_ = 0, si3_ = 0, sl2_ = 0, sl3_ = 0, sl4_ = 0, xgh2_ = 0, xgh3_ = 0;
    double xgh4_ = 0, xh2_ = 0, xh3_ = 0, xi2_ = 0, xi3_ = 0, xl2_ = 0, xl3_ = 0, xl4_ = 0;
    double zmol_ = 0, zmos_ = 0;
    // Secular rates of the deep-space terms.
    double dedt_ = 0, didt_ = 0, dmdt_ = 0, dnodt_ = 0, domdt_ = 0;
    // Resonance (12-hour and one-day orbits).
    int irez_ = 0;
    double d2201_ = 0, d2211_ = 0, d3210_ = 0, d3222_ = 0, d4410_ = 0, d4422_ = 0;
    double d5220_ = 0, d5232_ = 0, d5421_ = 0, d5433_ = 0, del1_ = 0, del2_ = 0, del3_ = 0;
    double xfact_ = 0, xlamo_ = 0;
};

// Greenwich mean sidereal time (radians, 0 to 2 pi) at a UT1 Julian date, by the
// IAU 1982 expression the model's frame is defined with.
double GreenwichSiderealTime(double julianDateUt1);

}  // namespace selvano::orbit
