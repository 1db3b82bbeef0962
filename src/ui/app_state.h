// Everything the program keeps while it runs. The application owns one AppState and hands
// it to the windows; nothing else holds program-wide data.
#pragma once

#include <QString>

#include <array>

#include "decoder/telemetry_state.h"

namespace selvano {

// Display name and unit of one channel; the unit is empty for channels without one.
struct ChannelInfo {
    QString Name;
    QString Unit;
};

struct AppState {
    TelemetryState telemetry;
    std::array<ChannelInfo, 18> Channels;
    QString ImagePath;
    QString ConfigPath;
};

}  // namespace selvano
