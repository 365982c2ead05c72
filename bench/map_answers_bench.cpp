// The search of one distinct colour, as a map makes it the first time it meets the colour: the
// map's search against the straightforward one (every row's distance exactly, nearestRows over
// them all), in each comparison, for single colours and for pairs with the plate. The keys are
// those of a photograph of the chart (its rows dimmed at random and shaken by noise of σ = 6
// levels), and as many drawn from the whole colour cube. The time per colour is the reciprocal
// of items_per_second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "colorimetry/srgb_space.h"
#include "retardation/map_answers.h"

namespace mavo {
namespace {

const std::vector<ChartRow>& chart() {
    static const std::vector<ChartRow> rows = computeChartRows(ColourMode::srgb, 1, 1);
    return rows;
}

// The key of a row's colour dimmed by `dim` and shaken by `noise` (in levels) in each channel.
ColourKey seenKey(const Rgb& rgb, double dim, std::normal_distribution<double>& noise,
                  std::mt19937& random, const ShareQuantiser& quantiser) {
    const double levels[] = {rgb.r, rgb.g, rgb.b};
    Vector3 share{};
    for (int c = 0; c < 3; ++c) {
        share[c] = decodeSrgb(std::clamp(
            (encodeSrgb(decodeSrgb(levels[c]) * dim) * 255.0 + noise(random)) / 255.0, 0.0, 1.0));
    }
    return quantiser.key(share);
}

// Each key once, in random order.
std::vector<ColourKey> distinctShuffled(std::vector<ColourKey> found, std::mt19937& random) {
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::shuffle(found.begin(), found.end(), random);
    return found;
}

std::vector<ColourKey> keys(unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 6.0);
    std::uniform_real_distribution<double> dimming(0.05, 1.0);
    const ShareQuantiser quantiser;
    std::vector<ColourKey> found;
    for (int i = 0; i < 4000; ++i) {
        if (i % 2 == 0) {
            found.push_back(random() & 0xffffff);
            continue;
        }
        const Rgb& rgb = chart()[random() % chart().size()].rgb;
        const double dim = dimming(random);
        found.push_back(seenKey(rgb, dim, noise, random, quantiser));
    }
    return distinctShuffled(std::move(found), random);
}

// state.range(0): the comparison; range(1): 1 the map's search, 0 the straightforward one;
// range(2): 1 pairs with a plate of 530 nm.
void searchPerColour(benchmark::State& state) {
    MapQuestion question;
    question.comparison = static_cast<Comparison>(state.range(0));
    const bool fast = state.range(1) != 0;
    const bool pairs = state.range(2) != 0;
    Optics optics;
    optics.microscope.plateNm = 530.0;
    static const PlateCharts plate = plateCharts(ColourMode::srgb, 1, 1, optics);
    const std::vector<ColourKey> plain = keys(1);
    const std::vector<ColourKey> withPlate = keys(2);
    const std::size_t count = std::min(plain.size(), withPlate.size());
    std::size_t searched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new table each time, so that every colour is searched anew.
        const MapAnswers answers(chart(), pairs ? &plate : nullptr, question);
        state.ResumeTiming();
        for (std::size_t i = 0; i < count; ++i) {
            const PixelAnswer answer =
                pairs ? (fast ? answers.answer(plain[i], withPlate[i])
                              : answers.exhaustive(plain[i], withPlate[i]))
                      : (fast ? answers.answer(plain[i]) : answers.exhaustive(plain[i]));
            benchmark::DoNotOptimize(answer);
        }
        searched += count;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(searched));
}

void comparisons(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"comparison", "fast", "pairs"});
    for (int pairs : {0, 1}) {
        for (int comparison : {0, 1, 2}) {
            for (int fast : {0, 1}) {
                bench->Args({comparison, fast, pairs});
            }
        }
    }
    bench->Unit(benchmark::kMillisecond);
}

BENCHMARK(searchPerColour)->Apply(comparisons);

// Keys as a photograph of grains gives them: crowds of keys around a hundred colours (the
// chart's rows dimmed at random), each spread by a camera's noise of σ = 6 levels, so that each
// cell of the search's grid holds many, as in a map of a real photograph.
std::vector<ColourKey> crowdedKeys() {
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 6.0);
    std::uniform_real_distribution<double> dimming(0.05, 1.0);
    std::vector<ColourKey> found;
    const ShareQuantiser quantiser;
    for (int crowd = 0; crowd < 100; ++crowd) {
        const Rgb& rgb = chart()[random() % chart().size()].rgb;
        const double dim = dimming(random);
        for (int i = 0; i < 4000; ++i) {
            found.push_back(seenKey(rgb, dim, noise, random, quantiser));
        }
    }
    return distinctShuffled(std::move(found), random);
}

// state.range(0): the comparison; range(1): 0 the straightforward search, 1 the map's search of
// whole answers, 2 of the row and flags alone (what a map's image takes).
void crowdedPerColour(benchmark::State& state) {
    MapQuestion question;
    question.comparison = static_cast<Comparison>(state.range(0));
    const int search = static_cast<int>(state.range(1));
    static const std::vector<ColourKey> keys = crowdedKeys();
    // The straightforward search on a tenth of them: it takes as long per colour wherever they lie.
    const std::size_t count = search == 0 ? keys.size() / 10 : keys.size();
    std::size_t searched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const MapAnswers answers(chart(), nullptr, question);
        state.ResumeTiming();
        for (std::size_t i = 0; i < count; ++i) {
            const PixelAnswer answer = search == 0   ? answers.exhaustive(keys[i])
                                       : search == 1 ? answers.answer(keys[i])
                                                     : answers.brief(keys[i]);
            benchmark::DoNotOptimize(answer);
        }
        searched += count;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(searched));
    state.counters["colours"] = static_cast<double>(count);
}

BENCHMARK(crowdedPerColour)
    ->ArgNames({"comparison", "search"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mavo

BENCHMARK_MAIN();
