// Third stage: how likely the key is down at each step. Each step's baseband is averaged
// over half a keying unit (a filter about as wide as the keying needs), and its power is
// compared with the noise floor and the tone's own level, tracked over a third of a second
// (or six dots) either side so that fading (QSB) moves both. The result is the log-likelihood ratio
// of "key down" against "key up" per step, scaled so that a sum over a mark counts each independent
// look once.
#pragma once

#include <span>
#include <vector>

#include "receiver/tone_follower.h"

namespace selvano {

class SoftKeying {
  public:
    // unit_steps: the length of a dot in steps.
    explicit SoftKeying(double unit_steps);

    // Steps of context each side that step k needs.
    std::size_t Context() const { return context_; }

    // Appends the log-likelihood ratio of steps [from, to) to llr; steps holds every step
    // from 0, and [from - Context(), to + Context()) must lie inside it, except at the
    // start and end of the input, which are treated as key up.
    void Compute(std::span<const KeyingStep> steps, std::size_t from, std::size_t to,
                 std::vector<float>& llr);

  private:
    float Power(std::span<const KeyingStep> steps, std::size_t k) const;

    std::size_t average_;  // steps averaged into one power
    std::size_t reach_;    // steps either side the tone's level is measured over
    std::size_t context_;
    std::vector<float> powers_;  // of the steps one Compute looks at
    std::vector<float> excess_;  // power over the floor around the step, for the level
};

// ln I0(x), the log of the modified Bessel function of order zero.
float LogBesselI0(float x);

}  // namespace selvano
