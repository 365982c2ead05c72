// Interference colours of a birefringent plate between crossed polarisers: the illuminant-weighted
// colour-matching table and the tristimulus values X, Y, Z for retardations 0 nm to 2497.5 nm.
#pragma once

#include <array>

#include "colorimetry/spectral_tables.h"

namespace mavo {

constexpr int kRetardationSteps = 1000;
constexpr double kRetardationStepNm = 2.5;

struct Xyz {
    double x, y, z;
};

// Row j: the observer's x-bar, y-bar, z-bar times the illuminant's power at wavelength j.
extern std::array<CmfRow, kWavelengthSamples> weightedCmf;
// Row i: X, Y, Z at retardation 2.5·i nm.
extern std::array<Xyz, kRetardationSteps> tristimulusRows;

// Fills weightedCmf; 0 when both codes have a table, 1 otherwise. An observer code without a table leaves
// weightedCmf as it was; an illuminant code without one leaves it holding the unweighted observer.
int weightColorMatching(int illuminantCode, int observerCode);

// Fills tristimulusRows from weightedCmf.
void sumTristimulusRows();

}  // namespace mavo
