// When a satellite is above a station: the passes over a span of time, each with its
// start, highest point and end.
#pragma once

#include <string>
#include <vector>

#include "common/expected.h"
#include "orbit/sgp4.h"
#include "orbit/station_geometry.h"

namespace selvano::orbit {

struct SkyPoint {
    double unixSeconds = 0;
    double azimuthDeg = 0;
    double elevationDeg = 0;
    double rangeKm = 0;
};

struct Pass {
    SkyPoint start;    // rises above the minimum elevation (AOS)
    SkyPoint highest;  // culmination
    SkyPoint end;      // sinks below it again (LOS)
    // The satellite was already up when the span began, or still is when it ends: start or
    // end is then the span's edge, not a crossing.
    bool underWayAtSpanStart = false;
    bool underWayAtSpanEnd = false;
};

struct PassSearch {
    double fromUnixSeconds = 0;
    double toUnixSeconds = 0;
    double minElevationDeg = 0;
};

// Where the satellite is seen from the station at a time, or why the model cannot say.
Expected<SkyPoint, std::string> SkyPointAt(const Sgp4& model, double epochUnixSeconds,
                                           const GeodeticPosition& station, double unixSeconds);

// The passes that reach above the minimum elevation within the span, in time order. Times
// are found to a tenth of a second. A pass shorter than the sampling step (30 s) is still
// found when its highest point clears the minimum. Fails in words when the satellite has
// decayed or the model breaks down within the span, or the search is not sensible (a span
// that is not finite, ends before it starts or is longer than a year; a minimum elevation
// outside -90..90).
Expected<std::vector<Pass>, std::string> PredictPasses(const Sgp4& model, double epochUnixSeconds,
                                                       const GeodeticPosition& station,
                                                       const PassSearch& search);

}  // namespace selvano::orbit
