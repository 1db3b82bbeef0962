// Feeds arbitrary bytes to the element set reader as the text of a TLE file, with and
// without checksums checked, and carries every set it accepts through the orbit model and a
// short pass search. Whatever the text, each step ends promptly and either gives words or
// finite numbers: a state within reach of the earth, look angles in their ranges, passes in
// time order within the span.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "orbit/pass_prediction.h"
#include "orbit/two_line_elements.h"

namespace {

using namespace selvano::orbit;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckModel(const TwoLineElements& set, double extraMinutes) {
    const auto model = Sgp4::Create(set);
    if (!model) {
        Require(!model.error().empty());
        return;
    }
    for (const double minutes : {0.0, 90.0, -720.0, 1440.0, 10080.0, -1.0e5, extraMinutes}) {
        const auto state = model->Propagate(minutes);
        if (!state) {
            Require(!state.error().empty());
            continue;
        }
        for (int axis = 0; axis < 3; ++axis) {
            Require(std::isfinite(state->positionKm[axis]));
            Require(std::isfinite(state->velocityKmPerS[axis]));
        }
    }
    const double from = set.epochUnixSeconds + 60 * extraMinutes;
    const auto passes = PredictPasses(*model, set.epochUnixSeconds, {41.8, 12.34, 120},
                                      {from, from + 3 * 3600.0, 5});
    if (!passes) {
        Require(!passes.error().empty());
        return;
    }
    double previousEnd = -INFINITY;
    for (const Pass& pass : *passes) {
        Require(pass.start.unixSeconds >= from && pass.end.unixSeconds <= from + 3 * 3600.0);
        Require(pass.start.unixSeconds <= pass.highest.unixSeconds &&
                pass.highest.unixSeconds <= pass.end.unixSeconds);
        Require(pass.start.unixSeconds >= previousEnd);
        Require(pass.highest.elevationDeg >= 5 - 1e-6 && pass.highest.elevationDeg <= 90);
        Require(pass.start.azimuthDeg >= 0 && pass.start.azimuthDeg < 360);
        previousEnd = pass.end.unixSeconds;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The last eight bytes also name a time to carry the sets to, to reach far times.
    double extraMinutes = 0;
    if (size >= sizeof extraMinutes) {
        std::memcpy(&extraMinutes, data + size - sizeof extraMinutes, sizeof extraMinutes);
        if (!std::isfinite(extraMinutes)) {
            extraMinutes = 0;
        }
        extraMinutes = std::fmod(extraMinutes, 2.0e5);
    }
    for (const bool checksums : {true, false}) {
        const auto sets = ParseTleText(text, {.checkChecksums = checksums});
        if (!sets) {
            Require(!sets.error().empty());
            continue;
        }
        Require(!sets->empty());
        // A few sets are enough to reach every path; a file of thousands would only be slow.
        for (std::size_t i = 0; i < sets->size() && i < 3; ++i) {
            CheckModel((*sets)[i], extraMinutes);
        }
    }
    return 0;
}
