// Labelled times of the history view's time axis, in UTC, at round steps (a minute to a
// year) chosen so that about maxTicks fit the span.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace selvano {

struct TimeTick {
    std::int64_t ms;
    QString label;
};

std::vector<TimeTick> TimeTicks(double startMs, double endMs, int maxTicks);

// A time as the view shows it: "2026-11-14 18:37:02 UTC".
QString UtcText(std::int64_t ms);

}  // namespace selvano
