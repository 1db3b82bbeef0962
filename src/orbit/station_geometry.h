// Where a satellite stands in a station's sky: the earth's rotation, the station's place on
// its ellipsoid, and the azimuth, elevation and range between them.
#pragma once

#include <array>

namespace selvano::orbit {

using Vector3 = std::array<double, 3>;

struct Ellipsoid {
    double equatorialRadiusKm;
    double flattening;
};

inline constexpr Ellipsoid kWgs84{6378.137, 1.0 / 298.257223563};
inline constexpr Ellipsoid kWgs72{6378.135, 1.0 / 298.26};

struct GeodeticPosition {
    double latitudeDeg = 0;   // north positive
    double longitudeDeg = 0;  // east positive
    double altitudeM = 0;     // above the ellipsoid
};

struct LookAngles {
    double azimuthDeg = 0;  // from north through east, 0 to 360
    double elevationDeg = 0;
    double rangeKm = 0;
};

// Seconds since 1970-01-01 UTC to a Julian date (UT1 taken as UTC: under a second apart,
// a quarter of a kilometre at most on the ground).
double UnixSecondsToJulianDate(double unixSeconds);

// The earth-fixed position (km) of a station.
Vector3 StationPosition(const GeodeticPosition& station, const Ellipsoid& ellipsoid = kWgs84);

// A position in the model's true-equator mean-equinox frame, turned with the earth to its
// earth-fixed frame (polar motion, centimetres to metres, is left out).
Vector3 TemeToEarthFixed(const Vector3& teme, double julianDateUt1);

// The look angles from a station to an earth-fixed position.
LookAngles LookAnglesTo(const GeodeticPosition& station, const Vector3& target,
                        const Ellipsoid& ellipsoid = kWgs84);

}  // namespace selvano::orbit
