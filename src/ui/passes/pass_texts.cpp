/*
 * Builds the short menu-bar label and the longer tooltip for the pass panel from a schedule
 * problem, a prediction problem or an outlook. Times show as UTC clock times, angles as whole
 * degrees and waits rounded up, all translated in one PassTexts context. An outlook whose elements
 * are older than kStaleElementDays gets an old-TLE note added to both texts.
 */
#include "ui/passes/pass_texts.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace selvano {

namespace {

// These are free functions outside any QObject, so they share one translation context by name.
QString Tr(const char* text) {
    return QCoreApplication::translate("PassTexts", text);
}

// Rounds to the nearest whole second first: 3599.6 shows as 01:00:00.
QString Utc(double unixSeconds) {
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::llround(unixSeconds)), Qt::UTC)
        .toString(QStringLiteral("HH:mm:ss"));
}

// Rounded to the nearest degree, halves away from zero: 44.5 gives 45°.
QString Degrees(double degrees) {
    return QStringLiteral("%1°").arg(std::lround(degrees));
}

// "2 h 05 min", "12 min", "40 s": the wait, rounded up so that it never reads 0 before the
// pass has begun.
QString Wait(double seconds) {
    // A negative wait, the pass already begun, counts as 0 s; a fraction rounds up: 59.2 gives 60,
    // which goes on to the minutes.
    const long total = static_cast<long>(std::ceil(std::max(seconds, 0.0)));
    if (total < 60) {
        return Tr("%1 s").arg(total);
    }
    // Minutes round up as well: 61 s gives 2 min, and 3601 s gives 61 min, shown as 1 h 01 min.
    const long minutes = (total + 59) / 60;
    if (minutes < 60) {
        return Tr("%1 min").arg(minutes);
    }
    return Tr("%1 h %2 min").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

PassTexts ScheduleProblemTexts(const ScheduleProblem& problem, const QString& settingsName) {
    switch (problem.kind) {
        case ScheduleProblemKind::NoElementSets:
            return {Tr("Passes: no TLE set"),
                    Tr("To see the satellite's passes, set TLE_FILE in %1 to a file of its "
                       "two-line element sets")
                        .arg(settingsName)};
        case ScheduleProblemKind::NoPosition:
            return {Tr("Passes: no station position"),
                    Tr("To see the satellite's passes, set LATITUDE and LONGITUDE (and "
                       "ALTITUDE in metres) in %1")
                        .arg(settingsName)};
        // These two kinds, and any value not listed, fall through to the TLE-unusable label with
        // the problem's own message as tooltip.
        case ScheduleProblemKind::SettingsUnreadable:
        case ScheduleProblemKind::ElementsUnusable:
            break;
    }
    return {Tr("Passes: TLE unusable"), QString::fromStdString(problem.message)};
}

PassTexts PredictionProblemTexts(const PredictionProblem& problem) {
    const QString why = QString::fromStdString(problem.reason);
    // The tooltip is the problem's reason; only the label tells too-old elements from other
    // failures.
    return {problem.elementsTooOld ? Tr("Passes: TLE too old") : Tr("Passes: no prediction"), why};
}

PassTexts OutlookTexts(const PassOutlook& outlook, double unixSeconds) {
    PassTexts texts;
    // An outlook without a pass means none within a day; the old-TLE check below still applies to
    // it.
    if (!outlook.pass) {
        texts = {Tr("No pass within a day"),
                 Tr("The satellite does not rise above the station within the next day")};
    } else {
        const orbit::Pass& pass = *outlook.pass;
        texts.details = Tr("Rises %1 UTC at azimuth %2, highest %3 at %4, sets %5 at azimuth %6")
                            .arg(Utc(pass.start.unixSeconds), Degrees(pass.start.azimuthDeg),
                                 Degrees(pass.highest.elevationDeg), Utc(pass.highest.unixSeconds),
                                 Utc(pass.end.unixSeconds), Degrees(pass.end.azimuthDeg));
        // With sky set the satellite is up and the label shows where it stands; without it, the
        // label counts down to the rise.
        if (outlook.sky) {
            texts.shown =
                Tr("Pass: elevation %1, azimuth %2")
                    .arg(Degrees(outlook.sky->elevationDeg), Degrees(outlook.sky->azimuthDeg));
        } else {
            texts.shown = Tr("Next pass in %1, up to %2")
                              .arg(Wait(pass.start.unixSeconds - unixSeconds),
                                   Degrees(pass.highest.elevationDeg));
        }
    }
    if (outlook.elementAgeDays > kStaleElementDays) {
        // The age is truncated to whole days: 20.9 reads as 20.
        const long days = static_cast<long>(outlook.elementAgeDays);
        texts.shown += Tr(" (old TLE)");
        texts.details += QStringLiteral("\n") +
                         Tr("The element set is %1 days from its epoch: passes may be minutes "
                            "off; fetch a fresh one")
                             .arg(days);
    }
    return texts;
}

}  // namespace selvano
