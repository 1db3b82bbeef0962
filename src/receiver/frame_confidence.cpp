/*
 * Turns per-character confidences into frame-level ones: the least sure character takes the whole
 * frame's product, and Bayes' rule reweighs a character expected beforehand.
 */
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

float ConfidenceExpected(float heard_alone, float prior, std::size_t alphabet_size) {
    if (alphabet_size < 2) {
        return heard_alone;
    }
    const float own = prior * heard_alone;
    // E.g. prior 0.9, heard_alone 0.5, alphabet 10: own 0.45, others 0.0056, giving about 0.988.
    const float others = (1 - prior) / static_cast<float>(alphabet_size - 1) * (1 - heard_alone);
    return own + others > 0 ? own / (own + others) : heard_alone;
}

}  // namespace selvano
