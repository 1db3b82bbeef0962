/*
 * Answers what the station expects at a time from a cached list of passes. The list covers two
 * days from the time it was predicted for. It is predicted again when asked about an earlier time
 * or one more than a day later, so every answer sees at least a day ahead.
 */
#include "schedule/pass_watch.h"

#include <algorithm>

namespace selvano {

Expected<PassOutlook, PredictionProblem> PassWatch::At(double unixSeconds) {
    PassOutlook outlook;
    const orbit::TwoLineElements& elements = schedule_.elements;
    // The age is measured to the far end of the look-ahead. For an epoch ten days back it is
    // twelve days.
    outlook.elementAgeDays = ElementAgeDays(elements, unixSeconds, unixSeconds + kLookAheadSeconds);
    if (outlook.elementAgeDays > kUselessElementDays) {
        return Unexpected<PredictionProblem>(
            {true, "the element set is " +
                       std::to_string(static_cast<long>(outlook.elementAgeDays)) +
                       " days from its epoch, too far for any prediction: fetch a fresh one"});
    }
    // A day ahead is always in the passes kept.
    if (!predictedFrom_ || unixSeconds < *predictedFrom_ ||
        unixSeconds > *predictedFrom_ + kLookAheadSeconds / 2) {
        // It is cleared before predicting, so a failed prediction leaves no stale window and the
        // next call predicts again.
        predictedFrom_.reset();
        auto passes =
            orbit::PredictPasses(schedule_.model, elements.epochUnixSeconds, schedule_.station,
                                 {unixSeconds, unixSeconds + kLookAheadSeconds, 0});
        if (!passes) {
            return Unexpected<PredictionProblem>({false, passes.error()});
        }
        passes_ = std::move(*passes);
        predictedFrom_ = unixSeconds;
    }
    // This is the first kept pass that has not ended, which is the one under way or the next.
    const auto coming = std::find_if(passes_.begin(), passes_.end(), [&](const orbit::Pass& p) {
        return p.end.unixSeconds > unixSeconds;
    });
    if (coming == passes_.end()) {
        return outlook;
    }
    outlook.pass = *coming;
    // A pass that has started is under way, so the satellite's place in the sky is added.
    if (coming->start.unixSeconds <= unixSeconds) {
        auto sky = orbit::SkyPointAt(schedule_.model, elements.epochUnixSeconds, schedule_.station,
                                     unixSeconds);
        if (!sky) {
            return Unexpected<PredictionProblem>({false, sky.error()});
        }
        outlook.sky = *sky;
    }
    return outlook;
}

}  // namespace selvano
