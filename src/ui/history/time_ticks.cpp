/*
 * Chooses time-axis tick positions and their labels, in UTC. TimeTicks takes the first fixed step,
 * from one minute to fourteen days, that is at least the range divided by maxTicks, and places
 * ticks on multiples of it. Longer ranges use MonthTicks, which steps whole calendar months.
 * UtcText formats single times for the status line and hover text.
 */
#include "ui/history/time_ticks.h"

#include <QDateTime>
#include <QTimeZone>

#include <array>
#include <cmath>

namespace selvano {

namespace {

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

QDateTime Utc(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

// Steps of whole months, counted from January of year 1970.
std::vector<TimeTick> MonthTicks(double startMs, double endMs, int months) {
    std::vector<TimeTick> ticks;
    const QDate first = Utc(static_cast<std::int64_t>(startMs)).date();
    // index counts months from year 0. Rounding it down to a multiple of months aligns the ticks,
    // so steps of 3 fall on January, April, July and October; March 2023 rounds down to January
    // 2023.
    int index = first.year() * 12 + first.month() - 1;
    index -= index % months;
    for (;; index += months) {
        const QDateTime at(QDate(index / 12, index % 12 + 1, 1), QTime(0, 0), QTimeZone::utc());
        const std::int64_t ms = at.toMSecsSinceEpoch();
        if (ms > endMs) {
            break;
        }
        // The aligned first month can fall before the range, so ticks before startMs are skipped.
        if (ms >= startMs) {
            ticks.push_back({ms, at.toString(months >= 12 ? QStringLiteral("yyyy")
                                                          : QStringLiteral("yyyy-MM"))});
        }
    }
    return ticks;
}

}  // namespace

QString UtcText(std::int64_t ms) {
    return Utc(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
}

std::vector<TimeTick> TimeTicks(double startMs, double endMs, int maxTicks) {
    // Also returns empty for NaN bounds, since the negated comparison is true for them.
    if (!(endMs > startMs) || maxTicks < 1) {
        return {};
    }
    // rough is always positive here, so the final 0 is never chosen. When no listed step is long
    // enough, step stays 0 and month steps are used instead.
    static constexpr std::array<std::int64_t, 16> kSteps{
        kMinute,      2 * kMinute,  5 * kMinute, 10 * kMinute,
        15 * kMinute, 30 * kMinute, kHour,       2 * kHour,
        3 * kHour,    6 * kHour,    12 * kHour,  kDay,
        2 * kDay,     7 * kDay,     14 * kDay,   0};
    const double rough = (endMs - startMs) / maxTicks;
    std::int64_t step = 0;
    for (const std::int64_t candidate : kSteps) {
        if (candidate >= rough) {
            step = candidate;
            break;
        }
    }
    if (step == 0) {
        for (const int months : {1, 2, 3, 6, 12, 24, 60, 120}) {
            // A month is taken as 30.4 days, so a rough step of 40 days picks two months.
            if (months * 30.4 * kDay >= rough) {
                return MonthTicks(startMs, endMs, months);
            }
        }
        return MonthTicks(startMs, endMs, 120);
    }
    const QString format =
        step >= kDay ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("MM-dd HH:mm");
    std::vector<TimeTick> ticks;
    // Starts at the first multiple of the step at or after startMs. Multiples are counted from the
    // epoch, so day steps fall on UTC midnights.
    for (auto ms = static_cast<std::int64_t>(std::ceil(startMs / step)) * step; ms <= endMs;
         ms += step) {
        ticks.push_back({ms, Utc(ms).toString(format)});
    }
    return ticks;
}

}  // namespace selvano
