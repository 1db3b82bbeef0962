// How fast the propagator and the pass search run.
#include <benchmark/benchmark.h>

#include "orbit/pass_prediction.h"

namespace {

using namespace selvano::orbit;

// Checksums are skipped, and both results are dereferenced, so only sets that parse and build may
// be passed.
Sgp4 Model(const char* line1, const char* line2) {
    return *Sgp4::Create(*ParseTwoLineElements(line1, line2, {.checkChecksums = false}));
}

Sgp4 NearEarth() {
    return Model("1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836",
                 "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550");
}

// Molniya: 12-hour resonance, integrated from the epoch for every call.
Sgp4 Resonant() {
    return Model("1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813",
                 "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656");
}

// Minutes advance by one per iteration and wrap to zero past minutesAhead. With 10080, which is a
// week in minutes, calls cycle over the first week after the epoch. The resonant model's growing
// cost per call is therefore averaged over the whole week.
void Propagate(benchmark::State& state, const Sgp4& model, double minutesAhead) {
    double minutes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.Propagate(minutes));
        minutes += 1.0;
        if (minutes > minutesAhead) {
            minutes = 0;
        }
    }
    // One item per iteration makes the report show propagations per second.
    state.SetItemsProcessed(state.iterations());
}

void BM_PropagateNearEarth(benchmark::State& state) {
    Propagate(state, NearEarth(), 10080);
}
void BM_PropagateResonantWithinAWeek(benchmark::State& state) {
    Propagate(state, Resonant(), 10080);
}

// A week of passes for a station, as `selvano-cli passes --days 7` searches.
void BM_PassesOfAWeek(benchmark::State& state) {
    const auto set = ParseTwoLineElements(
        "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
        "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537");
    const auto model = *Sgp4::Create(*set);
    for (auto _ : state) {
        // The search window runs from the set's epoch to 7 × 86400 seconds later, one week; the
        // model is built once, so only the search is timed.
        benchmark::DoNotOptimize(
            PredictPasses(model, set->epochUnixSeconds, {41.8, 12.34, 120},
                          {set->epochUnixSeconds, set->epochUnixSeconds + 7 * 86400.0, 0}));
    }
}

}  // namespace

BENCHMARK(BM_PropagateNearEarth);
BENCHMARK(BM_PropagateResonantWithinAWeek);
// Milliseconds suit a week's pass search; the propagation benchmarks keep the default unit.
BENCHMARK(BM_PassesOfAWeek)->Unit(benchmark::kMillisecond);
