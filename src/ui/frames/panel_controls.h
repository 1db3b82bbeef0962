// The controls of the value panel as arrays indexed by channel, the way the code reads them
// (Text1[k] is channel k's value box).
#pragma once

#include <array>

#include "decoder/frame_format.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace selvano {

struct PanelControls {
    std::array<QRadioButton*, kChannelCount> Option1{};
    std::array<QLineEdit*, kChannelCount> Text1{};
    // Unit labels; the last channel has none, so Label2[8] stays nullptr.
    std::array<QLabel*, kChannelCount> Label2{};
};

}  // namespace selvano
