// Speed of decoding a whole beacon text, as on every keystroke in the window.
#include <benchmark/benchmark.h>

#include <string>

#include "decoder/decode_text.h"

namespace {

// A text of `lines` lines, every `frameEvery`-th of them a frame line, joined by CR LF.
std::string BeaconText(int lines, int frameEvery) {
    std::string text;
    for (int n = 0; n < lines; ++n) {
        text += n % frameEvery == 0 ? "SEL01C98A880001E2D600031F" : "de SELVANO2 hk";
        text += "\r\n";
    }
    return text;
}

void BM_DecodeText300Frames(benchmark::State& state) {
    const std::string text = BeaconText(300, 1);
    selvano::TelemetryState telemetry;
    for (auto _ : state) {
        benchmark::DoNotOptimize(selvano::DecodeText(text, telemetry));
    }
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_DecodeText300Frames);

// The most lines a text held in the program this decoder replaces; 300 of them frames.
void BM_DecodeText32768Lines(benchmark::State& state) {
    const std::string text = BeaconText(32768, 32768 / 300 + 1);
    selvano::TelemetryState telemetry;
    for (auto _ : state) {
        benchmark::DoNotOptimize(selvano::DecodeText(text, telemetry));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DecodeText32768Lines);

}  // namespace
