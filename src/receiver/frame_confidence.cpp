#include "receiver/frame_confidence.h"

#include <algorithm>

namespace selvano {

void CarryFrameDoubt(std::span<float> confidence) {
    if (confidence.empty()) {
        return;
    }
    float whole = 1;
    for (float character : confidence) {
        whole *= character;
    }
    float& least = *std::min_element(confidence.begin(), confidence.end());
    least = std::min(least, whole);
}

}  // namespace selvano
