#include "station/station_clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace selvano {

ReceptionTime SystemStationClock::Now() {
    return ReceptionTimeNow();
}

void SystemStationClock::WaitUntil(ReceptionTime time, const std::function<bool()>& stop) {
    // In short steps: a signal asks for the end at any time, and a clock set forward or back
    // (NTP, a laptop waking) is seen at once.
    constexpr auto kStep = std::chrono::milliseconds(200);
    for (ReceptionTime now = Now(); now < time && !(stop && stop()); now = Now()) {
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(kStep, time - now));
    }
}

}  // namespace selvano
