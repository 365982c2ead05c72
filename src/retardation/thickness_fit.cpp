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
// A reading's error: some 10 nm, and 4 % of the retardation, times a scale fitted with the
// thickness from these (a spread assumed wider than the readings' own pulls the fit low: the
// grains pile up at the largest retardation, which a blurred model spreads beyond it).
constexpr double kSpreadNm = 10.0;
constexpr double kSpreadShare = 0.04;
constexpr double kSpreadScales[] = {0.1, 0.2, 0.35, 0.6, 1.0, 1.6};
// Thicknesses tried, µm: from kThinnestUm to kThickestUm, in steps of kGridUm around the
// thickness at which the grains' upper tenth would lie on the largest retardation.
constexpr double kThinnestUm = 1.0;
constexpr double kThickestUm = 100.0;
constexpr double kCoarseGridUm = 0.5;
// The range is walked out from the best in these steps.
constexpr double kRangeStepUm = 0.05;
constexpr double kGridBelow = 0.6;
constexpr double kGridAbove = 1.6;
// The log-likelihood below the best at the ends of the range (χ² of one degree, 95 %, halved).
constexpr double kRangeDrop = 1.92;
constexpr double kPi = 3.14159265358979323846;

double normalTail(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

// The log-likelihood of the readings for the largest retardation `largestNm`.
double logLikelihood(const std::vector<GrainRetardation>& grains, double largestNm,
                     double spreadScale) {
    double centres[kAxisSlices];
    double spreads[kAxisSlices];
    double kept = 0.0;  // the chance that a grain reads at or above kLeastFittedNm
    for (int k = 0; k < kAxisSlices; ++k) {
        const double cosine = (k + 0.5) / kAxisSlices;
        centres[k] = largestNm * (1.0 - cosine * cosine);
        spreads[k] = spreadScale * readingSpreadNm(centres[k]);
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
    std::vector<double> sorted;
    for (const GrainRetardation& grain : used) {
        sorted.push_back(grain.nm);
    }
    std::sort(sorted.begin(), sorted.end());
    const double upperTenthUm = sorted[sorted.size() * 9 / 10] / (1000.0 * birefringence);
    const double thinnest = std::max(kThinnestUm, kGridBelow * upperTenthUm);
    const double thickest = std::min(kThickestUm, std::max(thinnest, kGridAbove * upperTenthUm));
    // The likelihood of a thickness at its likeliest spread, and that spread.
    const auto profile = [&](double um, double* spread) {
        double most = -HUGE_VAL;
        for (const double scale : kSpreadScales) {
            const double l = logLikelihood(used, 1000.0 * um * birefringence, scale);
            if (l > most) {
                most = l;
                if (spread != nullptr) {
                    *spread = scale;
                }
            }
        }
        return most;
    };
    double bestUm = thinnest;
    double best = -HUGE_VAL;
    for (double um = thinnest; um <= thickest + 1e-9; um += kCoarseGridUm) {
        const double l = profile(um, nullptr);
        if (l > best) {
            best = l;
            bestUm = um;
        }
    }
    // Refined between the coarse grid's neighbours by golden sections.
    double low = std::max(thinnest, bestUm - kCoarseGridUm);
    double high = std::min(thickest, bestUm + kCoarseGridUm);
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int i = 0; i < 24; ++i) {
        const double a = high - golden * (high - low);
        const double b = low + golden * (high - low);
        if (profile(a, nullptr) >= profile(b, nullptr)) {
            high = b;
        } else {
            low = a;
        }
    }
    ThicknessFit fit;
    fit.thicknessUm = (low + high) / 2.0;
    double spread = 1.0;
    const double floor = std::max(best, profile(fit.thicknessUm, &spread)) - kRangeDrop;
    fit.grainsUsed = static_cast<int>(used.size());
    fit.largestNm = 1000.0 * fit.thicknessUm * birefringence;
    fit.spreadNm = spread * readingSpreadNm(fit.largestNm);
    fit.lowUm = fit.thicknessUm;
    while (fit.lowUm > thinnest && profile(fit.lowUm - kRangeStepUm, nullptr) >= floor) {
        fit.lowUm -= kRangeStepUm;
    }
    fit.highUm = fit.thicknessUm;
    while (fit.highUm < thickest && profile(fit.highUm + kRangeStepUm, nullptr) >= floor) {
        fit.highUm += kRangeStepUm;
    }
    return fit;
}

}  // namespace mavo
