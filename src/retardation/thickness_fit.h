// A section's thickness from the retardations of its grains of one mineral. A grain's retardation
// is 1000 · t · Δn · sin²θ, θ the angle of its optic axis to the light; with axes uniform over the
// hemisphere, cos θ is uniform on 0..1, so the retardations of many grains spread in a known way
// below their largest. The thickness t that makes the grains' readings likeliest is fitted to all
// of them, each reading blurred by its error and a few allowed to be misread.
#pragma once

#include <vector>

namespace mavo {

// One grain's reading: its retardation, or (a lower bound) at least that.
struct GrainRetardation {
    double nm = 0.0;
    bool lowerBound = false;
};

// Grains below this read too dark to be found reliably: they are left out, and the model is cut
// at it alike.
constexpr double kLeastFittedNm = 50.0;

struct ThicknessFit {
    double thicknessUm = 0.0;
    double lowUm = 0.0;   // the range where the likelihood is within a factor of e^1.92 of its
    double highUm = 0.0;  // best (some 95 %)
    int grainsUsed = 0;   // those at or above kLeastFittedNm
    double largestNm = 0.0;  // 1000 · t · Δn, the retardation of an axis across the light
    double spreadNm = 0.0;   // the readings' error fitted with it, at largestNm
};

// The least grains a fit is made from.
constexpr int kLeastFittedGrains = 5;

// Fits t (µm) between 1 and 100 (within 0.6 to 1.6 times the thickness at which the upper tenth
// of the grains would lie on the largest retardation) to the grains of a mineral of largest birefringence
// `birefringence`. Throws std::invalid_argument for fewer than kLeastFittedGrains grains at or
// above kLeastFittedNm, or a birefringence that is not above 0.
ThicknessFit fitThickness(const std::vector<GrainRetardation>& grains, double birefringence);

// A reading's error (one standard deviation, nm) at a retardation, before the fitted scale.
double readingSpreadNm(double nm);

}  // namespace mavo
