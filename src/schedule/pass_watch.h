// What the station has to expect at a time: the pass under way, with where the satellite
// stands, or the next one. Passes are predicted two days ahead and kept until a day of them
// has gone by, so that asking every second costs one propagation.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/expected.h"
#include "orbit/pass_prediction.h"
#include "schedule/satellite_schedule.h"

namespace selvano {

// Listening for a pass starts this long before the satellite rises.
inline constexpr double kListenLeadSeconds = 60;

struct PassOutlook {
    // The pass under way, or the next one; nothing when none comes in the day ahead.
    std::optional<orbit::Pass> pass;
    // Where the satellite stands now, while the pass is under way.
    std::optional<orbit::SkyPoint> sky;
    double elementAgeDays = 0;

    // From a minute before the pass until it ends.
    bool ListeningTime(double unixSeconds) const {
        return pass && unixSeconds >= pass->start.unixSeconds - kListenLeadSeconds &&
               unixSeconds < pass->end.unixSeconds;
    }
};

struct PredictionProblem {
    bool elementsTooOld = false;  // past kUselessElementDays from their epoch
    std::string reason;
};

class PassWatch {
  public:
    static constexpr double kLookAheadSeconds = 2 * 86400.0;

    explicit PassWatch(SatelliteSchedule schedule) : schedule_(std::move(schedule)) {}

    // The outlook at unixSeconds; fails in words when the elements are too old for any
    // prediction or the model breaks down. Times may go back as well as forward.
    Expected<PassOutlook, PredictionProblem> At(double unixSeconds);

  private:
    SatelliteSchedule schedule_;
    std::optional<double> predictedFrom_;
    std::vector<orbit::Pass> passes_;
};

}  // namespace selvano
