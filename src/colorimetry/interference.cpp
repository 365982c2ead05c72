// Illuminant weighting and the crossed-polariser tristimulus sums.

#include "colorimetry/interference.h"

#include <cmath>
#include <memory>
#include <utility>

namespace mavo {

namespace {

// π to four decimals. The charts are defined with this value, and it also scales the half-period shift,
// which is therefore 1.5708 rather than π/2: at zero retardation the weight is about 1e-11, not 0.
constexpr double kPiFourDecimals = 3.1416;

}  // namespace

WeightedCmf weightObserver(const ObserverTable& observer, const SpectralTable& power) {
    WeightedCmf weighted = observer;
    for (int j = 0; j < kWavelengthSamples; ++j) {
        weighted[j].xbar *= power[j];
        weighted[j].ybar *= power[j];
        weighted[j].zbar *= power[j];
    }
    return weighted;
}

namespace {

std::optional<WeightedCmf> weightedIfBoth(const ObserverTable* observer, const SpectralTable* power) {
    if (observer == nullptr || power == nullptr) {
        return std::nullopt;
    }
    return weightObserver(*observer, *power);
}

}  // namespace

std::optional<WeightedCmf> weightedObserver(const Illuminant& illuminant, int observerCode) {
    return weightedIfBoth(observerTable(observerCode), chartTableOf(illuminant));
}

std::optional<WeightedCmf> cieWeightedObserver(const Illuminant& illuminant, int observerCode) {
    return weightedIfBoth(observerTable(observerCode), cieTableOf(illuminant));
}

// Transmission between crossed polarisers at retardation R and wavelength λ is sin²(π·R/λ); it is
// evaluated in the program's established form cos²((R/λ + 0.5)·3.1416).
SpectralTable crossedPolariserTransmission(double retardationNm) {
    SpectralTable transmission{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        const double phase = (retardationNm / wavelengthNm(j) + 0.5) * kPiFourDecimals;
        const double cosine = std::cos(phase);
        transmission[j] = cosine * cosine;
    }
    return transmission;
}

Xyz transmittedTristimulus(const SpectralTable& transmission, const WeightedCmf& weighted) {
    Xyz sum{0.0, 0.0, 0.0};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        sum.x += transmission[j] * weighted[j].xbar;
        sum.y += transmission[j] * weighted[j].ybar;
        sum.z += transmission[j] * weighted[j].zbar;
    }
    return sum;
}

Xyz tristimulusAt(const WeightedCmf& weighted, double retardationNm) {
    return transmittedTristimulus(crossedPolariserTransmission(retardationNm), weighted);
}

const RowTransmissions& chartRowTransmissions() {
    // On the heap: 648 kB would not suit every thread's stack on the way.
    static const std::unique_ptr<const RowTransmissions> transmissions = [] {
        auto table = std::make_unique<RowTransmissions>();
        for (int i = 0; i < kRetardationSteps; ++i) {
            (*table)[i] = crossedPolariserTransmission(retardationNm(i));
        }
        return std::unique_ptr<const RowTransmissions>(std::move(table));
    }();
    return *transmissions;
}

TristimulusRows tristimulusSums(const WeightedCmf& weighted) {
    const RowTransmissions& transmissions = chartRowTransmissions();
    TristimulusRows rows{};
    for (int i = 0; i < kRetardationSteps; ++i) {
        rows[i] = transmittedTristimulus(transmissions[i], weighted);
    }
    return rows;
}

}  // namespace mavo
