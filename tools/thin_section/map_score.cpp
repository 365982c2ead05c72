// Medians per grain and the share of grains read right.
#include "map_score.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "retardation/interference_order.h"

namespace mavo {

namespace {

// Each counted grain's values over its interior, NaN kept as a count of no answers.
struct Samples {
    std::vector<double> values;
    long missing = 0;
};

// Both public scores run through here and differ only in the callbacks: counts picks the grains,
// value turns a pixel into the quantity whose median is taken, truthOf gives what that median is
// held against, and right judges it. counts, truthOf and right are plain function pointers, so
// their lambdas cannot capture and get the thresholds through question.
template <class Value>
Score scored(const std::vector<float>& map, const std::vector<std::uint16_t>& labels,
             const std::vector<TruthGrain>& truth, bool (*counts)(const TruthGrain&, const ScoreQuestion&),
             const ScoreQuestion& question, Value value, double (*truthOf)(const TruthGrain&),
             bool (*right)(double median, double truth, const ScoreQuestion&)) {
    if (map.size() != labels.size()) {
        throw std::runtime_error("the map and the labels differ in size");
    }
    std::unordered_map<int, Samples> samples;
    for (const TruthGrain& grain : truth) {
        if (counts(grain, question)) {
            // The bare lookup creates an empty entry, which marks the grain as counted. A grain
            // whose label appears nowhere in the map therefore still gets a verdict, as
            // unanswered.
            samples[grain.id];
        }
    }
    for (std::size_t i = 0; i < map.size(); ++i) {
        const auto found = samples.find(labels[i]);
        if (found == samples.end()) {
            continue;
        }
        // NaN must stay out of values: it has no place in the ordering that nth_element relies on.
        if (std::isnan(map[i])) {
            ++found->second.missing;
        } else {
            found->second.values.push_back(map[i]);
        }
    }
    Score score;
    // Walking the truth and not the hash map gives the verdicts in the truth's order.
    for (const TruthGrain& grain : truth) {
        const auto found = samples.find(grain.id);
        if (found == samples.end()) {
            continue;
        }
        std::vector<double>& values = found->second.values;
        GrainVerdict verdict;
        verdict.id = grain.id;
        verdict.truth = truthOf(grain);
        verdict.median = std::numeric_limits<double>::quiet_NaN();
        // 5 values against 5 missing are scored, 4 against 5 are not. The test for empty is needed
        // too: with no pixels at all 0 >= 0 holds, and values[middle] would not exist.
        if (!values.empty() && static_cast<long>(values.size()) >= found->second.missing) {
            for (double& v : values) {
                // Converting before the median matters for angles: 1 and 89 against an azimuth of
                // 0 become 1 and -1, neighbours, where the raw values lie at opposite ends.
                v = value(v, grain);
            }
            const std::size_t middle = values.size() / 2;
            // Only the middle element has to be in place, so no full sort. For an even count it is
            // the upper of the two middle values: index 2 of 4.
            std::nth_element(values.begin(), values.begin() + middle, values.end());
            verdict.median = values[middle];
            verdict.within = right(verdict.median, verdict.truth, question);
        } else {
            // within stays false and the median NaN, yet the verdict is still appended, so the
            // grain lowers the share.
            ++score.unanswered;
        }
        score.within += verdict.within ? 1 : 0;
        score.grains.push_back(verdict);
    }
    return score;
}

// Extinction repeats every 90°, so the difference is brought to -45..45. fmod keeps the sign of
// its first argument, hence the two branches: 88 against 2 gives 86, then -4; 2 against 88 gives
// -86, then 4.
double foldedDifference(double angle, double reference) {
    double d = std::fmod(angle - reference, 90.0);
    if (d > 45.0) {
        d -= 90.0;
    } else if (d < -45.0) {
        d += 90.0;
    }
    return d;
}

}  // namespace

Score scoreRetardation(const std::vector<float>& map, const std::vector<std::uint16_t>& labels,
                       const std::vector<TruthGrain>& truth, const ScoreQuestion& question) {
    return scored(
        map, labels, truth,
        [](const TruthGrain& g, const ScoreQuestion& q) {
            // Without the test on interiorPixels, a grain too small to have an interior would
            // count as unanswered.
            return g.sin2TwoTau >= q.leastSin2TwoTau && g.retardationNm > q.leastRetardationNm &&
                   g.interiorPixels > 0;
        },
        question, [](double v, const TruthGrain&) { return v; },
        [](const TruthGrain& g) { return g.retardationNm; },
        [](double median, double truthNm, const ScoreQuestion& q) {
            if (q.orderOnly) {
                return interferenceOrder(median) == interferenceOrder(truthNm);
            }
            // With the defaults of 25 nm and 8 %, the percentage takes over above 312.5 nm: a
            // truth of 1000 nm allows 80 nm.
            return std::abs(median - truthNm) <=
                   std::max(q.toleranceNm, q.tolerancePercent / 100.0 * truthNm);
        });
}

Score scoreExtinction(const std::vector<float>& extinction, const std::vector<std::uint16_t>& labels,
                      const std::vector<TruthGrain>& truth, const ScoreQuestion& question) {
    // The values scored are the differences from the truth, so the truth each is weighed
    // against is 0.
    return scored(
        extinction, labels, truth,
        [](const TruthGrain& g, const ScoreQuestion& q) {
            return g.retardationNm > q.leastRetardationNm && g.interiorPixels > 0;
        },
        question,
        [](double v, const TruthGrain& g) { return foldedDifference(v, std::fmod(g.azimuthDeg, 90.0)); },
        [](const TruthGrain&) { return 0.0; },
        [](double median, double, const ScoreQuestion& q) {
            return std::abs(median) <= q.toleranceDeg;
        });
}

}  // namespace mavo
