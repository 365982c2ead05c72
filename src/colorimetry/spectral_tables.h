// Constant spectral data of the colorimetry engine: the 5-nm wavelength grid, the colour-matching
// functions of the CIE 1931 2° and CIE 1964 10° observers, the relative spectral power of every
// illuminant with a code, the lookups from observer and illuminant codes to those tables, and the
// scale a lamp's relative power is taken at.
#pragma once

#include <array>

namespace mavo {

constexpr int kWavelengthSamples = 81;
constexpr int kFirstWavelengthNm = 380;
constexpr int kWavelengthStepNm = 5;

// Wavelength of sample j: 380 nm to 780 nm in 5-nm steps.
constexpr double wavelengthNm(int j) { return kFirstWavelengthNm + kWavelengthStepNm * j; }

// Sample index of a wavelength on the grid (560 nm -> 36).
constexpr int sampleIndex(int nm) { return (nm - kFirstWavelengthNm) / kWavelengthStepNm; }

struct CmfRow {
    double xbar, ybar, zbar;
};
using ObserverTable = std::array<CmfRow, kWavelengthSamples>;
using SpectralTable = std::array<double, kWavelengthSamples>;

// Observer code 1: CIE 1931 standard colorimetric observer (2°), three significant figures, at most four decimals.
extern const ObserverTable cmf2deg;
// Observer code 2: CIE 1964 supplementary standard colorimetric observer (10°), four decimals.
extern const ObserverTable cmf10deg;

// Relative spectral power of the illuminants, one table per code; 100 at 560 nm except equal energy.
extern const SpectralTable d65Spd;                      // code 1, CIE D65 as published
extern const SpectralTable equalEnergySpd;              // code 2, the constant 0.2643
extern const SpectralTable illuminantASpd;              // code 3, CIE A from Planck's law
extern const std::array<SpectralTable, 5> zeroedBasisSpd;  // codes 4 to 8, daylight with S1, S2 clipped at 0
extern const std::array<SpectralTable, 4> daylightSpd;     // codes 10 to 13, CIE daylight

// Codes 4 to 8 as the CIE defines daylight of those coefficients: the daylight rule with the signs of
// S1 and S2 kept. The chart keeps its zeroed-basis tables above; colours meant to be what an eye
// adapted to the illuminant sees (the faithful sRGB rendering) need the illuminant itself.
extern const std::array<SpectralTable, 5> signedBasisSpd;

// The CIE's illuminants of typical LED lamps, LED-B1 to B5, BH1, RGB1, V1 and V2, named by codes 14
// to 22 in mavo-chart only: the code lookups below keep to the desktop program's illuminants, and
// an LED reaches the engine as a spectrum of its own (illuminant.h). ledPublishedSpd holds them as
// published, one row per wavelength sample and one column per illuminant in that order; ledSpd
// each of them at D65's luminance (atD65Luminance).
constexpr int kLedIlluminantCount = 9;
constexpr int kFirstLedCode = 14;
struct LedRow {
    double power[kLedIlluminantCount];
};
extern const std::array<LedRow, kWavelengthSamples> ledPublishedSpd;
extern const std::array<SpectralTable, kLedIlluminantCount> ledSpd;

// Table of each illuminant code 0..13; null for the codes without one (0 and 9).
constexpr int kIlluminantCodeLimit = 14;
extern const std::array<const SpectralTable*, kIlluminantCodeLimit> illuminantSpd;

// CIE daylight coefficients M1, M2 for a correlated colour temperature, from the daylight locus of
// CIE 015 (the 4000 K to 7000 K expression, used below 4000 K as well) with 31.4420 in M2.
struct DaylightCoefficients {
    double m1, m2;
};
DaylightCoefficients daylightCoefficients(double kelvin);

// 1 gives cmf2deg, 2 gives cmf10deg, any other code nullptr.
const ObserverTable* observerTable(int observerCode);

// The table of codes 1 to 8 and 10 to 13; nullptr for 9 and for every code outside 1..13.
const SpectralTable* illuminantTable(int illuminantCode);

// The CIE definition of the same illuminants: signedBasisSpd for codes 4 to 8, illuminantTable for
// the others (D65, equal energy, A and codes 10 to 13 are CIE definitions already).
const SpectralTable* cieIlluminantTable(int illuminantCode);

// The sum of power × ȳ of the CIE 1931 2° observer over the samples: the luminance of the white.
double whiteLuminance(const SpectralTable& power);

// A relative power (any scale) scaled so that its white has the luminance of D65's: a lamp's chart
// is then computed at the level of the built-in illuminants', whatever scale its table came in.
// Throws std::invalid_argument for a power without luminance (none between 380 and 780 nm), or
// with so little beside its power where ȳ is 0 that the scale would take that beyond a double.
SpectralTable atD65Luminance(const SpectralTable& power);

}  // namespace mavo
