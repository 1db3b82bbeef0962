// Synthesized beacon passes with a known right answer, for tests and benchmarks: frame
// lines with realistic fields keyed in Morse as a CW tone in white noise, with the
// impairments a real pass brings. Deterministic from the seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace selvano {

struct PassImpairments {
    double drift_hz = 0;      // the tone moves linearly by this much over the pass
    double qsb_depth_db = 0;  // fading: the tone dips this far below its full level...
    double qsb_hz = 0;        // ...this many times a second
    double jitter = 0;        // each element's length is off by up to this share (0.1: 10 %)
    // A steady carrier this far from the tone (0: none), this many dB above its key-down
    // level: a birdie, or another station's unkeyed carrier.
    double carrier_offset_hz = 0;
    double carrier_db = 0;
    // Another CW station this far from the tone (0: none), this many dB above it, keying
    // groups of letters without pause at a speed of its own.
    double neighbour_offset_hz = 0;
    double neighbour_db = 0;
};

struct PassSettings {
    double sample_rate = 8000;
    double wpm = 20;
    double tone_hz = 700;
    // Key-down tone power over the noise power in 2500 Hz, in dB; with fading, the tone's
    // power averaged over the fades.
    double snr_db = 20;
    int frames = 5;                // complete frame lines keyed
    std::string header = "SEL";    // first characters of every frame line
    bool start_mid_frame = false;  // the recording starts inside a frame before those
    double frame_gap_s = 0;        // silence between frames; 0: one word space
    int call_sign_every = 0;       // after every this many frames, "HK DE SELVANO2"; 0: never
    // Before every this many-th frame, a stray dot a character gap ahead of it, as a click
    // or another station sounds joined to the frame; 0: never.
    int stray_dot_every = 0;
    double lead_s = 1;  // noise before the first key-down and after the last
    PassImpairments impairments;
    std::uint64_t seed = 1;
};

struct SynthesizedPass {
    std::vector<float> samples;       // mono, at settings.sample_rate
    std::vector<std::string> frames;  // the complete frame lines keyed, in order
    std::string text;                 // everything keyed, a line per frame or call sign
};

SynthesizedPass SynthesizePass(const PassSettings& settings);

// White noise only, at the level a pass of the same settings would have.
std::vector<float> SynthesizeNoise(double seconds, const PassSettings& settings);

// Frame lines with realistic fields: the header, then for each field of the frame format
// digits of its kind, the on-board time counting up (so it holds many zeros).
std::vector<std::string> MakeFrameLines(int count, const std::string& header, std::uint64_t seed);

}  // namespace selvano
