// How well a grain finder parts and reads a simulated section: each true grain of enough pixels
// (its whole cell off the boundary line, as thin_section --cells writes it) is found where one
// found label covers it with an intersection over union of at least a threshold; a found grain is
// read right within max(tolerance in nm, tolerance in percent), and its extinction angle within a
// tolerance in degrees.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "truth_file.h"

namespace mavo {

struct GrainScoreQuestion {
    long leastAreaPx = 300;
    double leastOverlap = 0.7;       // intersection over union
    double toleranceNm = 25.0;
    double tolerancePercent = 8.0;
    double toleranceDeg = 3.0;
    double leastExtinctionNm = 100.0;  // grains at or below it have no extinction to score
};

// A found grain's reading: its retardation (NaN: none) and extinction angle (NaN: none).
struct FoundReading {
    double retardationNm;
    double extinctionDeg;
};

struct GrainScore {
    int counted = 0;           // true grains of leastAreaPx or more
    int found = 0;             // of those, found
    int readWithin = 0;        // of the found, read within the tolerance
    int extinctionCounted = 0; // of the found, those above leastExtinctionNm
    int extinctionWithin = 0;
};

// `found` (a grain finder's labels) and `cells` of one size, row by row.
GrainScore scoreGrains(const std::vector<std::uint32_t>& found,
                       const std::vector<std::uint16_t>& cells,
                       const std::vector<TruthGrain>& truth,
                       const std::map<std::uint32_t, FoundReading>& readings,
                       const GrainScoreQuestion& question);

}  // namespace mavo
