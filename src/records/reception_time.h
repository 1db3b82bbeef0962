// When a frame was received, as the output formats write it.
#pragma once

#include <chrono>
#include <string>

namespace selvano {

using ReceptionTime = std::chrono::sys_time<std::chrono::milliseconds>;

// Longest text FormatReceptionTime writes (a four-digit year).
inline constexpr std::size_t kMaxReceptionTimeText = 24;

// The system clock's time now, to the millisecond.
ReceptionTime ReceptionTimeNow();

// ISO 8601 UTC with milliseconds: "2026-11-14T18:37:02.800Z".
std::string FormatReceptionTime(ReceptionTime time);

}  // namespace selvano
