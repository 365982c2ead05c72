// Grains found and read, weighed against the cells of the section.
#include "grain_score.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace mavo {

// Counts pixels per cell, per found label and per pair of the two in one pass, takes for each cell
// the label with the greatest intersection over union, then walks the truth and weighs the
// readings of the grains whose match is good enough. The match rests on pixels alone, so a wrong
// reading never costs a grain its place among the found. `found` must be at least as long as
// `cells`.
GrainScore scoreGrains(const std::vector<std::uint32_t>& found,
                       const std::vector<std::uint16_t>& cells,
                       const std::vector<TruthGrain>& truth,
                       const std::map<std::uint32_t, FoundReading>& readings,
                       const GrainScoreQuestion& question) {
    std::unordered_map<std::uint32_t, long> cellArea;
    std::unordered_map<std::uint32_t, long> foundArea;
    std::unordered_map<std::uint64_t, long> overlap;  // cell << 32 | found label
    for (std::size_t i = 0; i < cells.size(); ++i) {
        ++cellArea[cells[i]];
        // Pixels off any cell count towards the label's area too, so a label that spills over the
        // boundary line gets a larger union.
        ++foundArea[found[i]];
        if (cells[i] != 0 && found[i] != 0) {
            ++overlap[std::uint64_t{cells[i]} << 32 | found[i]];
        }
    }
    // Each cell's best found label by intersection over union.
    std::unordered_map<std::uint32_t, std::pair<double, std::uint32_t>> best;
    for (const auto& [key, shared] : overlap) {
        const auto cell = static_cast<std::uint32_t>(key >> 32);
        const auto label = static_cast<std::uint32_t>(key & 0xffffffffu);
        // 800 pixels shared by a cell of 1000 and a label of 900 give 800 / 1100 = 0.73.
        const double iou = static_cast<double>(shared) /
                           static_cast<double>(cellArea[cell] + foundArea[label] - shared);
        if (iou > best[cell].first) {
            best[cell] = {iou, label};
        }
    }
    GrainScore score;
    for (const TruthGrain& grain : truth) {
        const auto id = static_cast<std::uint32_t>(grain.id);
        if (cellArea[id] < question.leastAreaPx) {
            continue;
        }
        ++score.counted;
        const auto match = best.find(id);
        if (match == best.end() || match->second.first < question.leastOverlap) {
            continue;
        }
        ++score.found;
        const auto reading = readings.find(match->second.second);
        if (reading == readings.end()) {
            continue;
        }
        // With the defaults the percentage takes over above 312.5 nm: 500 nm allows 40. A NaN
        // reading fails the comparison.
        const double tolerance = std::max(question.toleranceNm,
                                          question.tolerancePercent / 100.0 * grain.retardationNm);
        if (std::abs(reading->second.retardationNm - grain.retardationNm) <= tolerance) {
            ++score.readWithin;
        }
        if (grain.retardationNm > question.leastExtinctionNm) {
            ++score.extinctionCounted;
            // Extinction recurs every 90 degrees: azimuth 178 becomes 88, a reading of 1 is 87
            // apart, and that folds to 3.
            const double apart = std::fmod(
                std::abs(reading->second.extinctionDeg - std::fmod(grain.azimuthDeg, 90.0)), 90.0);
            if (std::min(apart, 90.0 - apart) <= question.toleranceDeg) {
                ++score.extinctionWithin;
            }
        }
    }
    return score;
}

}  // namespace mavo
