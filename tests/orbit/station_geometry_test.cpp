/*
 * Checks the geometry that brings a station and a satellite into one earth-fixed frame. It covers
 * WGS84 station positions, Greenwich sidereal time, the rotation from TEME to earth-fixed axes,
 * and look angles from a station. The last test ties these together: it propagates the ISS to its
 * epoch, turns it to earth-fixed coordinates and finds its geodetic ground point. A station placed
 * there must then see the satellite straight up at that height.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "orbit/sgp4.h"
#include "orbit/station_geometry.h"

namespace selvano::orbit {
namespace {

// Radians per degree; dividing an angle in radians by this gives degrees.
constexpr double kDegree = std::numbers::pi / 180;

TEST(StationGeometry, PlacesStationsOnTheWgs84Ellipsoid) {
    const struct {
        GeodeticPosition station;
        Vector3 expectedKm;
    } cases[] = {
        {{0, 0, 0}, {6378.137, 0, 0}},
        {{0, 90, 1000}, {0, 6379.137, 0}},
        {{0, 180, 0}, {-6378.137, 0, 0}},
        // The polar radius is a (1 - f).
        {{90, 0, 0}, {0, 0, 6356.752314245}},
        {{-90, 0, 0}, {0, 0, -6356.752314245}},
        // Published for 45 degrees north on the prime meridian.
        {{45, 0, 0}, {4517.590878849, 0, 4487.348408866}},
    };
    // On the equator the height adds straight onto the equatorial radius, as the 1000 m case at 90
    // east shows: 6378.137 + 1 on the y axis.
    for (const auto& c : cases) {
        const Vector3 p = StationPosition(c.station);
        for (int axis = 0; axis < 3; ++axis) {
            // A tolerance of 1e-8 km is ten micrometres.
            EXPECT_NEAR(p[axis], c.expectedKm[axis], 1e-8) << c.station.latitudeDeg;
        }
    }
}

TEST(StationGeometry, SiderealTimeAtJ2000IsThePublishedAngle) {
    // 18h 41m 50.54841s at 2000-01-01 12h UT1.
    EXPECT_NEAR(GreenwichSiderealTime(2451545.0) / kDegree, 280.46061837, 1e-8);
    // One solar day later the earth has turned a little more than once.
    const double dayLater = GreenwichSiderealTime(2451546.0) - GreenwichSiderealTime(2451545.0);
    // The extra turn over one solar day is the sidereal gain of about 0.9856 degrees.
    EXPECT_NEAR(dayLater / kDegree, 0.98564736629, 1e-7);
}

TEST(StationGeometry, TurnsTheInertialFrameWithTheEarth) {
    const double jd = 2451545.0;
    const double gmst = GreenwichSiderealTime(jd);
    // The rotation is about the z axis by the sidereal angle: x' = x cos θ and y' = −x sin θ, with
    // z unchanged.
    const Vector3 fixed = TemeToEarthFixed({7000, 0, 100}, jd);
    EXPECT_NEAR(fixed[0], 7000 * std::cos(gmst), 1e-9);
    EXPECT_NEAR(fixed[1], -7000 * std::sin(gmst), 1e-9);
    EXPECT_DOUBLE_EQ(fixed[2], 100);
    // The Unix time of the J2000 instant must map to Julian date 2451545.0 exactly.
    EXPECT_DOUBLE_EQ(UnixSecondsToJulianDate(946728000.0), 2451545.0);
}

TEST(StationGeometry, LooksNorthEastSouthWestAndUp) {
    const GeodeticPosition station{0, 0, 0};
    // The station at 0°, 0° sits at (a, 0, 0), where +x is up, +y is east and +z is north.
    const double a = kWgs84.equatorialRadiusKm;
    const struct {
        const char* what;
        Vector3 target;
        double azimuth, elevation, range;
    } cases[] = {
        {"overhead", {a + 500, 0, 0}, -1, 90, 500},
        {"north", {a, 0, 1000}, 0, 0, 1000},
        {"east", {a, 1000, 0}, 90, 0, 1000},
        {"south", {a, 0, -1000}, 180, 0, 1000},
        {"west", {a, -1000, 0}, 270, 0, 1000},
        {"north-east, 45 up", {a + 1000, 1000, 1000}, 45, 35.2643896828, std::sqrt(3e6)},
        {"below the horizon", {a - 100, 0, 100}, 0, -45, std::sqrt(2e4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LookAngles look = LookAnglesTo(station, c.target);
        if (c.azimuth >= 0) {
            EXPECT_NEAR(look.azimuthDeg, c.azimuth, 1e-9);
        }
        EXPECT_NEAR(look.elevationDeg, c.elevation, 1e-9);
        EXPECT_NEAR(look.rangeKm, c.range, 1e-9);
    }
}

TEST(StationGeometry, AStationSeesTheSatelliteOverItsOwnGroundPoint) {
    // A station put under the satellite sees it straight up at its height.
    const auto set = ParseTwoLineElements(
        "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
        "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537");
    const auto model = Sgp4::Create(*set);
    ASSERT_TRUE(model);
    const auto state = model->Propagate(0);
    ASSERT_TRUE(state);
    const Vector3 fixed = TemeToEarthFixed(state->positionKm, set->epochJulianDate);
    const double longitude = std::atan2(fixed[1], fixed[0]) / kDegree;
    // The geodetic latitude of the ground point, by the usual fixed-point iteration.
    const double e2 = kWgs84.flattening * (2 - kWgs84.flattening);
    const double p = std::hypot(fixed[0], fixed[1]);
    // The starting guess treats the point as lying on the surface.
    double phi = std::atan2(fixed[2], p * (1 - e2));
    double n = 0;
    for (int i = 0; i < 10; ++i) {
        // n is the prime-vertical radius of curvature at the current latitude guess. Ten rounds
        // are far more than this converges in.
        n = kWgs84.equatorialRadiusKm / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
        phi = std::atan2(fixed[2] + e2 * n * std::sin(phi), p);
    }
    // This is the height above the ellipsoid, measured along the normal.
    const double height = p / std::cos(phi) - n;
    const LookAngles look = LookAnglesTo({phi / kDegree, longitude, 0}, fixed);
    EXPECT_GT(look.elevationDeg, 89.999);
    // With the station at zero height on the ground point, the range equals the satellite's
    // height.
    EXPECT_NEAR(look.rangeKm, height, 1e-6);
    // The ISS's height at this epoch lies within these bounds.
    EXPECT_GT(height, 330);
    EXPECT_LT(height, 370);
}

}  // namespace
}  // namespace selvano::orbit
