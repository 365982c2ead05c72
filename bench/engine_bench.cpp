// Cost of one chart computation as the OK button runs it: weighting, the 81 000 interference terms and the
// conversion of the 1000 rows, for the default illuminant (code 10) and the 2° observer.

#include <benchmark/benchmark.h>

#include "mavo/chart_state.h"

namespace {

void fullPipeline(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(mavo::weightColorMatching(10, 1));
        mavo::sumTristimulusRows();
        mavo::convertAndNormalize();
        benchmark::DoNotOptimize(mavo::displayRows.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(fullPipeline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
