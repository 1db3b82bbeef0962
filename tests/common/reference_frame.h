// The frame line that the tests build their cases on.
#pragma once

#include <string>

namespace selvano::testing_support {

// Data type 0, mode 1, voltage CC, current 80, thermistor 80, time 0001E240, fuse 1,
// status F, counter 0A: every field decodes.
inline const std::string kReferenceFrame = "00001CC80800001E2401F0A00";

// line (the reference frame unless given) with the characters from 1-based position
// `first` replaced by text.
inline std::string FrameWith(int first, const std::string& text,
                             std::string line = kReferenceFrame) {
    return line.replace(static_cast<std::size_t>(first - 1), text.size(), text);
}

}  // namespace selvano::testing_support
