// Interference colours of a birefringent plate between crossed polarisers: the illuminant-weighted
// colour-matching table and the tristimulus values X, Y, Z for retardations 0 nm to 2497.5 nm.
// The functions take and return values and keep no state.
#pragma once

#include <array>
#include <optional>

#include "colorimetry/illuminant.h"
#include "colorimetry/spectral_tables.h"
#include "colorimetry/vector3.h"

namespace mavo {

constexpr int kRetardationSteps = 1000;
constexpr double kRetardationStepNm = 2.5;

// Retardation of chart row i.
constexpr double retardationNm(int row) { return kRetardationStepNm * row; }

struct Xyz {
    double x, y, z;
};

constexpr Vector3 toVector(const Xyz& xyz) { return {xyz.x, xyz.y, xyz.z}; }

// An observer's colour-matching values times an illuminant's power, one row per wavelength sample.
using WeightedCmf = std::array<CmfRow, kWavelengthSamples>;
// Row i: X, Y, Z at retardation 2.5·i nm.
using TristimulusRows = std::array<Xyz, kRetardationSteps>;

// Row j of `observer` times power j.
WeightedCmf weightObserver(const ObserverTable& observer, const SpectralTable& power);

// The weighting for an illuminant and an observer code; nothing when either has no table.
std::optional<WeightedCmf> weightedObserver(const Illuminant& illuminant, int observerCode);

// The same with the CIE definition of the illuminant (cieIlluminantTable), for the colours an eye
// adapted to it sees.
std::optional<WeightedCmf> cieWeightedObserver(const Illuminant& illuminant, int observerCode);

// The share of each wavelength's light that a plate of the given retardation passes between
// crossed polarisers.
SpectralTable crossedPolariserTransmission(double retardationNm);

// The plain sums X, Y, Z of transmission × weighted colour-matching values over the samples.
Xyz transmittedTristimulus(const SpectralTable& transmission, const WeightedCmf& weighted);

// X, Y, Z between crossed polarisers at any retardation.
Xyz tristimulusAt(const WeightedCmf& weighted, double retardationNm);

// The crossed-polariser transmission of every chart row, the same for every illuminant: worked
// out on the first call (about a millisecond, one cosine per row and wavelength) and kept. A
// program that wants its first chart as quick as the next calls it before the user asks.
using RowTransmissions = std::array<SpectralTable, kRetardationSteps>;
const RowTransmissions& chartRowTransmissions();

// X, Y, Z of every chart row: row i is tristimulusAt(weighted, retardationNm(i)) exactly, its
// transmission taken from chartRowTransmissions.
TristimulusRows tristimulusSums(const WeightedCmf& weighted);

}  // namespace mavo
