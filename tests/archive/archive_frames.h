// Frames for the archive's tests: valid frame lines that differ by their on-board time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archived_frame.h"

namespace selvano::testing_support {

// A frame line whose on-board time is n (eight hexadecimal digits of it).
inline std::string FrameLineNumbered(std::uint32_t n) {
    char time[9];
    std::snprintf(time, sizeof time, "%08X", n);
    return std::string("SEL01CA8785") + time + "000305";
}

// 2026-11-14T18:37:00Z and after.
inline ReceptionTime ArchiveTestTime(std::int64_t afterMs = 0) {
    return ReceptionTime(std::chrono::milliseconds(1794681420000 + afterMs));
}

inline ArchivedFrame ArchiveTestFrame(std::uint32_t n, std::int64_t afterMs,
                                      std::string sourceName = "pass.log",
                                      std::string station = "K1ABC", bool own = true) {
    return ArchivedFrame{FrameLineNumbered(n), ArchiveTestTime(afterMs),
                         FrameSource{FrameSourceKind::Log, std::move(sourceName)},
                         std::move(station), own};
}

// count frames of one source, a frame every ten seconds from first on.
inline std::vector<ArchivedFrame> ArchiveTestFrames(std::uint32_t first, std::uint32_t count,
                                                    const std::string& sourceName = "pass.log") {
    std::vector<ArchivedFrame> frames;
    for (std::uint32_t n = first; n < first + count; ++n) {
        frames.push_back(ArchiveTestFrame(n, std::int64_t{n} * 10000, sourceName));
    }
    return frames;
}

}  // namespace selvano::testing_support
