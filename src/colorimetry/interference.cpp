// Illuminant weighting and the crossed-polariser tristimulus sums.

#include "colorimetry/interference.h"

#include <cmath>

namespace mavo {

std::array<CmfRow, kWavelengthSamples> weightedCmf{};
std::array<Xyz, kRetardationSteps> tristimulusRows{};

namespace {

// π to four decimals. The charts are defined with this value, and it also scales the half-period shift,
// which is therefore 1.5708 rather than π/2: at zero retardation the weight is about 1e-11, not 0.
constexpr double kPiFourDecimals = 3.1416;

}  // namespace

int weightColorMatching(int illuminantCode, int observerCode) {
    const ObserverTable* observer = observerTable(observerCode);
    if (observer == nullptr) {
        return 1;
    }
    // Copied afresh on every call so that weightings never compound.
    weightedCmf = *observer;
    const SpectralTable* power = illuminantTable(illuminantCode);
    if (power == nullptr) {
        return 1;
    }
    for (int j = 0; j < kWavelengthSamples; ++j) {
        weightedCmf[j].xbar *= (*power)[j];
        weightedCmf[j].ybar *= (*power)[j];
        weightedCmf[j].zbar *= (*power)[j];
    }
    return 0;
}

// Transmission between crossed polarisers at retardation R and wavelength λ is sin²(π·R/λ); it is
// evaluated in the program's established form cos²((R/λ + 0.5)·3.1416).
void sumTristimulusRows() {
    for (int i = 0; i < kRetardationSteps; ++i) {
        const double retardationNm = kRetardationStepNm * i;
        Xyz sum{0.0, 0.0, 0.0};
        for (int j = 0; j < kWavelengthSamples; ++j) {
            const double phase = (retardationNm / wavelengthNm(j) + 0.5) * kPiFourDecimals;
            const double cosine = std::cos(phase);
            const double weight = cosine * cosine;
            sum.x += weight * weightedCmf[j].xbar;
            sum.y += weight * weightedCmf[j].ybar;
            sum.z += weight * weightedCmf[j].zbar;
        }
        tristimulusRows[i] = sum;
    }
}

}  // namespace mavo
