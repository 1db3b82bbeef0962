/*
 * Turns a propagated position into what a ground station sees. UnixSecondsToJulianDate turns UTC
 * seconds into a Julian date, and TemeToEarthFixed turns the model's position with the earth by
 * Greenwich sidereal time. StationPosition places the station on its ellipsoid in that same
 * earth-fixed frame. LookAnglesTo takes the difference between the two into the station's
 * east-north-up frame and reads azimuth, elevation and range from it.
 */
#include "orbit/station_geometry.h"

#include <cmath>
#include <numbers>

#include "orbit/sgp4.h"

namespace selvano::orbit {

namespace {

constexpr double kDegree = std::numbers::pi / 180;

}  // namespace

double UnixSecondsToJulianDate(double unixSeconds) {
    // 2440587.5 is the Julian date of 1970-01-01 00:00, and 86400 seconds make one day, so 86400
    // gives 2440588.5.
    return 2440587.5 + unixSeconds / 86400.0;
}

Vector3 StationPosition(const GeodeticPosition& station, const Ellipsoid& ellipsoid) {
    const double latitude = station.latitudeDeg * kDegree;
    const double longitude = station.longitudeDeg * kDegree;
    // The ellipsoid's squared eccentricity, derived from its flattening.
    const double e2 = ellipsoid.flattening * (2.0 - ellipsoid.flattening);
    const double sinLat = std::sin(latitude);
    // The radius of curvature in the prime vertical.
    const double n = ellipsoid.equatorialRadiusKm / std::sqrt(1.0 - e2 * sinLat * sinLat);
    const double h = station.altitudeM / 1000.0;
    const double r = (n + h) * std::cos(latitude);
    // At a pole the z term becomes n(1 - e2) = a sqrt(1 - e2), which is the polar radius. On the
    // equator at longitude 0 and altitude 0 the result is (a, 0, 0).
    return {r * std::cos(longitude), r * std::sin(longitude), (n * (1.0 - e2) + h) * sinLat};
}

Vector3 TemeToEarthFixed(const Vector3& teme, double julianDateUt1) {
    const double gmst = GreenwichSiderealTime(julianDateUt1);
    const double c = std::cos(gmst);
    const double s = std::sin(gmst);
    // A rotation about the z axis by minus the sidereal angle, with z unchanged. With a gmst of 90
    // degrees, (1, 0, 0) becomes (0, -1, 0).
    return {c * teme[0] + s * teme[1], -s * teme[0] + c * teme[1], teme[2]};
}

LookAngles LookAnglesTo(const GeodeticPosition& station, const Vector3& target,
                        const Ellipsoid& ellipsoid) {
    const Vector3 origin = StationPosition(station, ellipsoid);
    const Vector3 d{target[0] - origin[0], target[1] - origin[1], target[2] - origin[2]};
    const double latitude = station.latitudeDeg * kDegree;
    const double longitude = station.longitudeDeg * kDegree;
    const double sinLat = std::sin(latitude);
    const double cosLat = std::cos(latitude);
    const double sinLon = std::sin(longitude);
    const double cosLon = std::cos(longitude);
    // East, north and up at the station.
    const double east = -sinLon * d[0] + cosLon * d[1];
    const double north = -sinLat * cosLon * d[0] - sinLat * sinLon * d[1] + cosLat * d[2];
    const double up = cosLat * cosLon * d[0] + cosLat * sinLon * d[1] + sinLat * d[2];
    LookAngles look;
    look.rangeKm = std::sqrt(east * east + north * north + up * up);
    look.elevationDeg = std::atan2(up, std::hypot(east, north)) / kDegree;
    double azimuth = std::atan2(east, north) / kDegree;
    // atan2 gives -180 to 180 degrees, so a target due west comes out as -90 and becomes 270.
    if (azimuth < 0) {
        azimuth += 360.0;
    }
    look.azimuthDeg = azimuth;
    return look;
}

}  // namespace selvano::orbit
