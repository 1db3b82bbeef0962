// When the station listens: the satellite's passes above a chosen elevation, predicted a
// couple of days ahead and again when those are over, and where it stands at any moment.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/expected.h"
#include "orbit/pass_prediction.h"
#include "orbit/sgp4.h"

namespace selvano {

class PassSchedule {
  public:
    PassSchedule(orbit::Sgp4 model, double epochUnixSeconds, orbit::GeodeticPosition station,
                 double minElevationDeg);

    // The pass under way at unixSeconds (its start is when it really began, also when that
    // was before), or else the next one; why not when the model fails for these times.
    Expected<orbit::Pass, std::string> PassFrom(double unixSeconds);

    // Where the satellite stands in the station's sky at unixSeconds.
    Expected<orbit::SkyPoint, std::string> SkyAt(double unixSeconds) const;

    // Predicts from now on with fresher elements of the satellite.
    void Renew(orbit::Sgp4 model, double epochUnixSeconds);

    double MinElevationDeg() const { return minElevationDeg_; }

  private:
    orbit::Sgp4 model_;
    double epochUnixSeconds_;
    orbit::GeodeticPosition station_;
    double minElevationDeg_;
    std::vector<orbit::Pass> passes_;  // predicted, in time order
    double predictedTo_ = 0;           // the end of the span they were predicted over
};

}  // namespace selvano
