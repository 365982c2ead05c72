// The thickness fit: the likelihood of the readings on a grid of thicknesses, then refined.
#include "retardation/thickness_fit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace mavo {
namespace {

// The hemisphere of axes in this many slices of equal chance (equal steps of cos θ).
constexpr int kAxisSlices = 240;
// The share of grains allowed to be misread anywhere up to kHighestReadNm.
constexpr double kMisreadShare = 0.02;
constexpr double kHighestReadNm = 2500.0;
// A reading's error: some 10 nm, and 4 % of the retardation.
constexpr double kSpreadNm = 10.0;
constexpr double kSpreadShare = 0.04;
// Thicknesses tried, µm.
constexpr double kThinnestUm = 1.0;
constexpr double kThickestUm = 100.0;
constexpr double kGridUm = 0.1;
// The log-likelihood below the best at the ends of the range (χ² of one degree, 95 %, halved).
constexpr double kRangeDrop = 1.92;
constexpr double kPi = 3.14159265358979323846;

double normalTail(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

// The log-likelihood of the readings for the largest retardation `largestNm`.
double logLikelihood(const std::vector<GrainRetardation>& grains, double largestNm) {
    double centres[kAxisSlices];
    double spreads[kAxisSlices];
    double kept = 0.0;  // the chance that a grain reads at or above kLeastFittedNm
    for (int k = 0; k < kAxisSlices; ++k) {
        const double cosine = (k + 0.5) / kAxisSlices;
        centres[k] = largestNm * (1.0 - cosine * cosine);
        spreads[k] = readingSpreadNm(centres[k]);
        kept += normalTail((kLeastFittedNm - centres[k]) / spreads[k]) / kAxisSlices;
    }
    kept = std::max(kept, 1e-300);
    const double misread = 1.0 / (kHighestReadNm - kLeastFittedNm);
    double sum = 0.0;
    for (const GrainRetardation& grain : grains) {
        double chance = 0.0;
        for (int k = 0; k < kAxisSlices; ++k) {
            const double z = (grain.nm - centres[k]) / spreads[k];
            chance += grain.lowerBound
                          ? normalTail(z)
                          : std::exp(-0.5 * z * z) / (spreads[k] * std::sqrt(2.0 * kPi));
        }
        chance /= kAxisSlices * kept;
        const double outlier =
            grain.lowerBound ? std::max(0.0, kHighestReadNm - grain.nm) * misread : misread;
        sum += std::log((1.0 - kMisreadShare) * chance + kMisreadShare * outlier + 1e-300);
    }
    return sum;
}

}  // namespace

double readingSpreadNm(double nm) { return std::hypot(kSpreadNm, kSpreadShare * nm); }

ThicknessFit fitThickness(const std::vector<GrainRetardation>& grains, double birefringence) {
    if (!(birefringence > 0.0)) {
        throw std::invalid_argument("a thickness needs a birefringence above 0");
    }
    std::vector<GrainRetardation> used;
    for (const GrainRetardation& grain : grains) {
        if (grain.nm >= kLeastFittedNm) {
            used.push_back(grain);
        }
    }
    if (static_cast<int>(used.size()) < kLeastFittedGrains) {
        throw std::invalid_argument("too few grains to fit");
    }
    const int steps = static_cast<int>(std::lround((kThickestUm - kThinnestUm) / kGridUm));
    std::vector<double> likelihood(static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        likelihood[i] = logLikelihood(used, 1000.0 * (kThinnestUm + i * kGridUm) * birefringence);
    }
    const auto best = std::max_element(likelihood.begin(), likelihood.end());
    const int at = static_cast<int>(best - likelihood.begin());
    // Refined between the grid's neighbours by golden sections.
    double low = kThinnestUm + std::max(0, at - 1) * kGridUm;
    double high = kThinnestUm + std::min(steps, at + 1) * kGridUm;
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int i = 0; i < 40; ++i) {
        const double a = high - golden * (high - low);
        const double b = low + golden * (high - low);
        if (logLikelihood(used, 1000.0 * a * birefringence) >=
            logLikelihood(used, 1000.0 * b * birefringence)) {
            high = b;
        } else {
            low = a;
        }
    }
    ThicknessFit fit;
    fit.thicknessUm = (low + high) / 2.0;
    fit.grainsUsed = static_cast<int>(used.size());
    fit.largestNm = 1000.0 * fit.thicknessUm * birefringence;
    const double floor = std::max(*best, logLikelihood(used, fit.largestNm)) - kRangeDrop;
    int first = at;
    int last = at;
    while (first > 0 && likelihood[first - 1] >= floor) {
        --first;
    }
    while (last < steps && likelihood[last + 1] >= floor) {
        ++last;
    }
    fit.lowUm = std::min(fit.thicknessUm, kThinnestUm + std::max(0, first - 1) * kGridUm);
    fit.highUm = std::max(fit.thicknessUm, kThinnestUm + std::min(steps, last + 1) * kGridUm);
    return fit;
}

}  // namespace mavo
