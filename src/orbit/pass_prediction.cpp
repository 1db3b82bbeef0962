/*
 * Finds the passes of a satellite over a station by sampling its elevation every 30 s across the
 * span and refining each change between below and above the minimum. Sky wraps SkyPointAt with the
 * epoch, station and minimum, keeps the first model failure for the error message, and does
 * bisection for crossings and golden-section search for highest points. PredictPasses checks the
 * search, walks the samples while holding the previous two, opens a Pass on each rise and closes
 * it on each set, and probes local maxima below the minimum for passes shorter than a step. Any
 * model failure ends the whole search with a message naming when it happened.
 */
#include "orbit/pass_prediction.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

namespace selvano::orbit {

namespace {

using Failure = Unexpected<std::string>;

// Short enough that a pass of a low satellite is seen several times on its way up.
constexpr double kStepSeconds = 30;
// Crossing and Highest stop once their interval is no wider than this, so pass times are good to
// about a tenth of a second.
constexpr double kTimeResolutionSeconds = 0.1;
// 366 days, so a span covering a leap year still passes the check.
constexpr double kLongestSpanSeconds = 366 * 86400.0;
// 1 / golden ratio, for narrowing down the highest point.
const double kGolden = (std::sqrt(5.0) - 1) / 2;

// Elevation above the minimum, as a function of time, with the model's failure carried.
class Sky {
  public:
    // Holds references to the model and station, so a Sky must not outlive them; PredictPasses
    // keeps it local to one call.
    Sky(const Sgp4& model, double epoch, const GeodeticPosition& station, double minimum)
        : model_(model), epoch_(epoch), station_(station), minimum_(minimum) {}

    // Only the first failure and its time are kept, so the message built in PredictPasses names
    // where the model first broke down, not a later retry.
    std::optional<SkyPoint> At(double unixSeconds) {
        auto point = SkyPointAt(model_, epoch_, station_, unixSeconds);
        if (!point) {
            if (error_.empty()) {
                error_ = point.error();
                failedAt_ = unixSeconds;
            }
            return std::nullopt;
        }
        return *point;
    }
    // Positive means above the minimum; exactly at the minimum counts as below everywhere this is
    // tested with > 0.
    double Above(const SkyPoint& point) const { return point.elevationDeg - minimum_; }
    const std::string& Error() const { return error_; }
    double FailedAt() const { return failedAt_; }

    // The crossing of the minimum between a time below it and one above it (either order).
    std::optional<SkyPoint> Crossing(SkyPoint below, SkyPoint above) {
        // Bisection: each middle sample replaces whichever end has the same side of the minimum.
        // From a 30 s gap it takes 9 halvings (30 to about 0.059 s) to get within the resolution.
        while (std::fabs(above.unixSeconds - below.unixSeconds) > kTimeResolutionSeconds) {
            const auto middle = At((below.unixSeconds + above.unixSeconds) / 2);
            if (!middle) {
                return std::nullopt;
            }
            (Above(*middle) > 0 ? above : below) = *middle;
        }
        // The end that is above is returned, so a pass's start and end always lie at or just above
        // the minimum, never below it.
        return above;
    }

    // The highest point between two times, taking the elevation as rising then falling.
    std::optional<SkyPoint> Highest(double from, double to) {
        // Golden-section search: c and d sit at the 0.382 and 0.618 points, and each round keeps
        // one of them and computes one new point, shrinking the interval by kGolden. Over a 60 s
        // window that is about 14 rounds. The ends a and b themselves are never sampled.
        double a = from;
        double b = to;
        auto c = At(b - kGolden * (b - a));
        auto d = At(a + kGolden * (b - a));
        while (c && d && b - a > kTimeResolutionSeconds) {
            if (c->elevationDeg > d->elevationDeg) {
                b = d->unixSeconds;
                d = c;
                c = At(b - kGolden * (b - a));
            } else {
                a = c->unixSeconds;
                c = d;
                d = At(a + kGolden * (b - a));
            }
        }
        if (!c || !d) {
            return std::nullopt;
        }
        // On equal elevations the later point d is returned.
        return c->elevationDeg > d->elevationDeg ? c : d;
    }

  private:
    const Sgp4& model_;
    double epoch_;
    const GeodeticPosition& station_;
    double minimum_;
    std::string error_;
    double failedAt_ = 0;
};

// "2026-12-13 18:37 UTC", for messages.
std::string UtcText(double unixSeconds) {
    using namespace std::chrono;
    // std::floor before the cast makes times before 1970 round down, and floor<days> then picks
    // the right day, so -1 s shows as 23:59 of the day before.
    const sys_seconds time{seconds{static_cast<long long>(std::floor(unixSeconds))}};
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char text[40];
    // Seconds are dropped: a time of 90061 s, one day plus 01:01:01, prints with 01:01 as its
    // clock.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld UTC",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long>(clock.hours().count()),
                  static_cast<long>(clock.minutes().count()));
    return text;
}

}  // namespace

Expected<SkyPoint, std::string> SkyPointAt(const Sgp4& model, double epochUnixSeconds,
                                           const GeodeticPosition& station, double unixSeconds) {
    // The model takes minutes since its epoch: 3600 s after the epoch becomes 60 minutes.
    const auto state = model.Propagate((unixSeconds - epochUnixSeconds) / 60.0);
    if (!state) {
        return Failure(state.error());
    }
    const Vector3 fixed = TemeToEarthFixed(state->positionKm, UnixSecondsToJulianDate(unixSeconds));
    const LookAngles look = LookAnglesTo(station, fixed);
    return SkyPoint{unixSeconds, look.azimuthDeg, look.elevationDeg, look.rangeKm};
}

Expected<std::vector<Pass>, std::string> PredictPasses(const Sgp4& model, double epochUnixSeconds,
                                                       const GeodeticPosition& station,
                                                       const PassSearch& search) {
    // A NaN bound makes isfinite fail, so it is rejected here rather than giving a NaN step count
    // below.
    if (!std::isfinite(search.fromUnixSeconds) || !std::isfinite(search.toUnixSeconds) ||
        search.toUnixSeconds < search.fromUnixSeconds ||
        search.toUnixSeconds - search.fromUnixSeconds > kLongestSpanSeconds) {
        return Failure("the time span for passes must end after it starts and last a year at most");
    }
    // Written as !(x <= 90) so a NaN minimum is rejected as well.
    if (!(std::fabs(search.minElevationDeg) <= 90)) {
        return Failure("the minimum elevation must be between -90 and 90 degrees");
    }
    if (!(std::fabs(station.latitudeDeg) <= 90) || !(std::fabs(station.longitudeDeg) <= 180) ||
        !std::isfinite(station.altitudeM)) {
        return Failure("the station's position is not a place on the earth");
    }

    Sky sky(model, epochUnixSeconds, station, search.minElevationDeg);
    // Called after any failed sample; the Sky has already recorded the first error and its time.
    const auto failed = [&]() -> Expected<std::vector<Pass>, std::string> {
        return Failure("no passes after " + UtcText(sky.FailedAt()) + ": " + sky.Error());
    };

    std::vector<Pass> passes;
    std::optional<Pass> open;
    // Fills in the open pass, finds its highest point and moves it into passes; returns false only
    // when the model fails while searching for the peak.
    const auto close = [&](const SkyPoint& end, bool atSpanEnd) -> bool {
        open->end = end;
        open->underWayAtSpanEnd = atSpanEnd;
        const auto highest = sky.Highest(open->start.unixSeconds, end.unixSeconds);
        if (!highest) {
            return false;
        }
        open->highest = *highest;
        // The highest point may be an edge of the span.
        for (const SkyPoint& edge : {open->start, open->end}) {
            if (edge.elevationDeg > open->highest.elevationDeg) {
                open->highest = edge;
            }
        }
        passes.push_back(*open);
        open.reset();
        return true;
    };

    // A satellite already up at the first sample opens a pass whose start is the span's edge,
    // flagged as under way at the start.
    auto previous = sky.At(search.fromUnixSeconds);
    if (!previous) {
        return failed();
    }
    if (sky.Above(*previous) > 0) {
        open = Pass{*previous, {}, {}, true, false};
    }
    std::optional<SkyPoint> beforePrevious;
    // Number of 30 s steps, rounded up: a 100 s span gives 4 samples after the first, at 30, 60,
    // 90 and, clipped to the span's end, 100 s.
    const auto steps = static_cast<long long>(
        std::ceil((search.toUnixSeconds - search.fromUnixSeconds) / kStepSeconds));
    for (long long step = 1; step <= steps; ++step) {
        const double time =
            std::min(search.fromUnixSeconds + step * kStepSeconds, search.toUnixSeconds);
        const auto current = sky.At(time);
        if (!current) {
            return failed();
        }
        const bool wasUp = sky.Above(*previous) > 0;
        const bool isUp = sky.Above(*current) > 0;
        // Rising between two samples: the start is bisected and a pass left open until the set.
        if (!wasUp && isUp) {
            const auto start = sky.Crossing(*previous, *current);
            if (!start) {
                return failed();
            }
            open = Pass{*start, {}, {}, false, false};
        } else if (wasUp && !isUp) {
            // Setting: the later sample is the one below, so it goes first as Crossing expects.
            const auto end = sky.Crossing(*current, *previous);
            if (!end || !close(*end, false)) {
                return failed();
            }
        } else if (!wasUp && !isUp && beforePrevious &&
                   previous->elevationDeg > beforePrevious->elevationDeg &&
                   previous->elevationDeg >= current->elevationDeg) {
            // The elevation peaked below the minimum at the samples: a short pass may have
            // risen above it between them.
            const auto peak = sky.Highest(beforePrevious->unixSeconds, current->unixSeconds);
            if (!peak) {
                return failed();
            }
            // The peak found above the minimum splits the window into a rising and a setting half,
            // each bisected against its outer sample; the pass is complete at once and never goes
            // through open.
            if (sky.Above(*peak) > 0) {
                const auto start = sky.Crossing(*beforePrevious, *peak);
                const auto end = sky.Crossing(*current, *peak);
                if (!start || !end) {
                    return failed();
                }
                passes.push_back(Pass{*start, *peak, *end, false, false});
            }
        }
        // The two samples are shifted only after all checks, so the local-maximum test compares
        // three consecutive samples.
        beforePrevious = previous;
        previous = current;
    }
    // Still up at the last sample: the pass ends at the span's edge and is flagged as under way
    // there.
    if (open && !close(*previous, true)) {
        return failed();
    }
    return passes;
}

}  // namespace selvano::orbit
