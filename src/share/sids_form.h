// The request that shares one received frame with a telemetry server: an HTTP POST whose
// form-encoded fields follow the convention telemetry decoders use to submit frames.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/reception_time.h"

namespace selvano {

// The receiving station, as the operator set it up.
struct Station {
    std::string callSign;
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive
    long noradId = 0;      // of the satellite
};

struct ReceivedFrame {
    std::string line;  // the frame line as received
    ReceptionTime time;
    // Where the satellite stood in the station's sky then, when the station knows it.
    std::optional<double> azimuthDeg = std::nullopt;
    std::optional<double> elevationDeg = std::nullopt;
};

// "12.34E", "41.80N": two decimals and the hemisphere's letter.
std::string LatitudeText(double degrees);
std::string LongitudeText(double degrees);

// The characters of a frame line as upper-case hexadecimal of their codes ("SE" -> "5345").
std::string FrameHex(std::string_view line);

// application/x-www-form-urlencoded text of one value.
std::string FormEncoded(std::string_view value);

// The form body for frame heard at station by this program's version; the satellite's
// azimuth and elevation, in degrees, where the frame carries them.
std::string SidsFormBody(const ReceivedFrame& frame, const Station& station,
                         std::string_view version);

}  // namespace selvano
