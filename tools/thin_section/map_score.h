// How well a retardation map reads a simulated section: each grain's median over its interior
// against the truth, within max(tolerance in nm, tolerance in percent); and the same for a map of
// extinction angles.
#pragma once

#include <cstdint>
#include <vector>

#include "truth_file.h"

namespace mavo {

// Which grains count, and how near is right.
struct ScoreQuestion {
    double leastSin2TwoTau = 0.3;
    double leastRetardationNm = 0.0;   // grains at or below it do not count
    double toleranceNm = 25.0;
    double tolerancePercent = 8.0;
    double toleranceDeg = 3.0;         // for extinction angles
    bool orderOnly = false;            // right when in the same interference order, however far
};

struct GrainVerdict {
    int id = 0;
    double truth = 0.0;
    double median = 0.0;   // NaN for a grain without an answer
    bool within = false;
};

struct Score {
    std::vector<GrainVerdict> grains;  // the grains that count
    int within = 0;
    int unanswered = 0;  // fewer than half of the interior answered: counted as wrong
    double share() const { return grains.empty() ? 0.0 : double(within) / double(grains.size()); }
};

// `map` and `labels` of one size, row by row; NaN in the map is no answer.
Score scoreRetardation(const std::vector<float>& map, const std::vector<std::uint16_t>& labels,
                       const std::vector<TruthGrain>& truth, const ScoreQuestion& question);

// Extinction angles 0..90 in degrees against each grain's azimuth modulo 90: the median of the
// pixels' differences folded into ±45°, within toleranceDeg. Of the grains, only
// leastRetardationNm of the question applies.
Score scoreExtinction(const std::vector<float>& extinction, const std::vector<std::uint16_t>& labels,
                      const std::vector<TruthGrain>& truth, const ScoreQuestion& question);

}  // namespace mavo
