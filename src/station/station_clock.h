// The time as a station sees it: what the listening reads to date frames and to know when
// a pass begins and ends. A test gives its own clock and runs a day in seconds.
#pragma once

#include <functional>

#include "records/reception_time.h"

namespace selvano {

class StationClock {
  public:
    virtual ~StationClock() = default;
    virtual ReceptionTime Now() = 0;
    // Returns at time, or sooner once stop() holds (asked a few times a second).
    virtual void WaitUntil(ReceptionTime time, const std::function<bool()>& stop) = 0;
};

// The system's clock.
class SystemStationClock final : public StationClock {
  public:
    ReceptionTime Now() override;
    void WaitUntil(ReceptionTime time, const std::function<bool()>& stop) override;
};

}  // namespace selvano
