// The words the window says about passes: short for the menu bar, whole for its tooltip.
#pragma once

#include <QString>

#include "schedule/pass_watch.h"
#include "schedule/satellite_schedule.h"

namespace selvano {

struct PassTexts {
    QString shown;    // a few words
    QString details;  // the tooltip
};

// Why there is no outlook: what is missing in conf.ini, or what is wrong with the files.
PassTexts ScheduleProblemTexts(const ScheduleProblem& problem, const QString& settingsName);

// The pass under way or the next one, at unixSeconds; elements past kStaleElementDays
// are said to be old.
PassTexts OutlookTexts(const PassOutlook& outlook, double unixSeconds);

// A failed prediction.
PassTexts PredictionProblemTexts(const PredictionProblem& problem);

}  // namespace selvano
