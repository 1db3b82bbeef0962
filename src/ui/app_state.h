// Everything the program keeps while it runs. The application owns one AppState and hands
// it to the windows; nothing else holds program-wide data.
#pragma once

#include <QString>

#include "decoder/telemetry_state.h"

namespace selvano {

struct AppState {
    TelemetryState telemetry;
    QString ImagePath;
    QString ConfigPath;
};

}  // namespace selvano
