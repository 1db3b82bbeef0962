#include "station/pass_schedule.h"

#include <algorithm>
#include <utility>

namespace selvano {

namespace {

// A pass is looked for this far back, so that one under way when listening starts keeps
// its true start (the name of its frames and its audio): longer than any pass of a
// satellite in a low orbit.
constexpr double kLookBackSeconds = 3 * 3600.0;
// Passes are predicted this far ahead at a time: a day holds several of a low orbit.
constexpr double kLookAheadSeconds = 2 * 86400.0;

}  // namespace

PassSchedule::PassSchedule(orbit::Sgp4 model, double epochUnixSeconds,
                           orbit::GeodeticPosition station, double minElevationDeg)
    : model_(std::move(model)),
      epochUnixSeconds_(epochUnixSeconds),
      station_(station),
      minElevationDeg_(minElevationDeg) {}

Expected<orbit::Pass, std::string> PassSchedule::PassFrom(double unixSeconds) {
    const auto firstNotOver = [&] {
        return std::find_if(passes_.begin(), passes_.end(), [&](const orbit::Pass& pass) {
            return pass.end.unixSeconds > unixSeconds;
        });
    };
    auto found = firstNotOver();
    // Predicted afresh when the passes known are over, or the one found may be cut by the
    // span's end (its true end lies beyond).
    if (found == passes_.end() || found->underWayAtSpanEnd ||
        unixSeconds < predictedTo_ - kLookAheadSeconds - kLookBackSeconds) {
        const double from = unixSeconds - kLookBackSeconds;
        auto passes =
            orbit::PredictPasses(model_, epochUnixSeconds_, station_,
                                 {from, unixSeconds + kLookAheadSeconds, minElevationDeg_});
        if (!passes) {
            return Unexpected<std::string>(passes.error());
        }
        passes_ = std::move(*passes);
        predictedTo_ = unixSeconds + kLookAheadSeconds;
        found = firstNotOver();
    }
    if (found == passes_.end()) {
        return Unexpected<std::string>("the satellite does not rise above " +
                                       std::to_string(static_cast<int>(minElevationDeg_)) +
                                       " degrees in the next two days");
    }
    return *found;
}

void PassSchedule::Renew(orbit::Sgp4 model, double epochUnixSeconds) {
    model_ = std::move(model);
    epochUnixSeconds_ = epochUnixSeconds;
    passes_.clear();
}

Expected<orbit::SkyPoint, std::string> PassSchedule::SkyAt(double unixSeconds) const {
    return orbit::SkyPointAt(model_, epochUnixSeconds_, station_, unixSeconds);
}

}  // namespace selvano
