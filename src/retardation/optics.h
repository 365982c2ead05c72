// The polarising microscope: the specimen's retardation at each wavelength sample, the share of
// the light that polariser, specimen, accessory plate and analyser pass, and the colour seen.
#pragma once

#include <optional>

#include "colorimetry/faithful_colour.h"
#include "colorimetry/illuminant.h"
#include "colorimetry/interference.h"
#include "colorimetry/spectral_tables.h"
#include "retardation/dispersion.h"

namespace mavo {

// The polariser lies along 0°; every angle is measured from it.
struct Microscope {
    double analyserDeg = 90.0;  // φ: 90 crossed, 0 parallel
    double azimuthDeg = 45.0;   // τ: the specimen's slow direction
    double plateNm = 0.0;       // accessory plate, signed, slow direction at +45°, non-dispersive
    // Crossed circular polarisers (each a linear one with a quarter-wave plate at 45°): the grain
    // passes sin²(πΓ/λ) at any azimuth, never dimmed nor extinct. No plate between them.
    bool circular = false;
};

// Crossed polarisers, the specimen at 45° and no plate: the setting of the classic chart.
bool isPlainCrossedDiagonal(const Microscope& microscope);

// Everything between lamp and eye that shapes the colour: the microscope, and how the specimen's
// birefringence follows the wavelength.
struct Optics {
    Microscope microscope;
    std::optional<Dispersion> dispersion;  // nothing: the same retardation at every wavelength
};

// The classic chart's optics: crossed, 45°, no plate, no dispersion.
bool isClassicChart(const Optics& optics);

// Whether a positive plate adds to the specimen at this azimuth (its slow direction nearer the
// plate's): sin 2τ > 0; at 45° a positive plate adds, at 135° it subtracts.
bool plateAddsAt(double azimuthDeg, double plateNm);

// Whether a grain at this azimuth lies in extinction (sin 2τ = 0), where no plate meets it.
bool inExtinction(double azimuthDeg);
// Whether a grain at this azimuth lies on a diagonal (sin²2τ = 1), where it is brightest.
bool onDiagonal(double azimuthDeg);

// Retardation in nm at each wavelength sample.
using RetardationTable = SpectralTable;

// The same retardation at every wavelength.
RetardationTable constantRetardation(double retardationNm);

// A plate of the given thickness: 1000·thicknessUm·Δn(λ).
RetardationTable plateRetardation(double thicknessUm, const Dispersion& dispersion);

// A chart row's nominal retardation, taken at kReferenceWavelengthNm, followed through the
// spectrum: nominalNm·Δn(λ)/Δn(589.3 nm). Throws std::invalid_argument when |Δn(589.3 nm)| is
// below 1e-5, where no nominal retardation fixes the thickness.
RetardationTable chartRowRetardation(double nominalNm, const Dispersion& dispersion);

// A chart row's retardation table under `optics`: constant, or followed through the spectrum.
RetardationTable rowRetardation(double nominalNm, const Optics& optics);

// The share passed without a plate, in closed form:
// cos²φ − sin 2τ · sin 2(τ − φ) · sin²(πΓ/λ).
double closedFormShare(double retardationNm, double wavelengthNm, double analyserDeg,
                       double azimuthDeg);

// The share passed by the Jones product analyser · plate · specimen · polariser, each retarder
// R(−θ)·diag(1, e^(−iδ))·R(θ) with δ = 2πΓ/λ and θ its slow direction.
double jonesShare(double specimenNm, double wavelengthNm, const Microscope& microscope);

// The Jones product at every sample, plate or none.
SpectralTable jonesTransmission(const RetardationTable& specimenNm, const Microscope& microscope);

// The share passed at every sample: the closed form without a plate, the Jones product with one.
SpectralTable microscopeTransmission(const RetardationTable& specimenNm,
                                     const Microscope& microscope);

// Σ T(λ_j)·weighted[j].
Xyz specimenTristimulus(const RetardationTable& specimenNm, const Microscope& microscope,
                        const WeightedCmf& weighted);

// The faithful colour of the specimen under the microscope; throws std::invalid_argument when
// either code has no table.
FaithfulColour specimenColour(const RetardationTable& specimenNm, const Microscope& microscope,
                              const Illuminant& illuminant, int observerCode);

}  // namespace mavo
