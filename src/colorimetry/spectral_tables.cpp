// Lookups from observer and illuminant codes to the constant spectral tables, and a lamp's scale.

#include "colorimetry/spectral_tables.h"

#include <cmath>
#include <stdexcept>

namespace mavo {

// Turns observer and illuminant codes into pointers to constant tables, and rescales a lamp's
// power to D65's white level. The array index is the illuminant code itself, so entries must keep
// their positions. illuminantTable guards that index, cieIlluminantTable diverts the zeroed-basis
// codes and leaves the rest to it, and atD65Luminance measures both the lamp and D65 with
// whiteLuminance.
const std::array<const SpectralTable*, kIlluminantCodeLimit> illuminantSpd = {
    nullptr,             // 0
    &d65Spd,             // 1
    &equalEnergySpd,     // 2
    &illuminantASpd,     // 3
    &zeroedBasisSpd[0],  // 4
    &zeroedBasisSpd[1],  // 5
    &zeroedBasisSpd[2],  // 6
    &zeroedBasisSpd[3],  // 7
    &zeroedBasisSpd[4],  // 8
    nullptr,             // 9
    &daylightSpd[0],     // 10
    &daylightSpd[1],     // 11
    &daylightSpd[2],     // 12
    &daylightSpd[3],     // 13
};

const ObserverTable* observerTable(int observerCode) {
    switch (observerCode) {
        case 1:
            return &cmf2deg;
        case 2:
            return &cmf10deg;
        default:
            return nullptr;
    }
}

const SpectralTable* illuminantTable(int illuminantCode) {
    if (illuminantCode < 0 || illuminantCode >= kIlluminantCodeLimit) {
        return nullptr;
    }
    return illuminantSpd[illuminantCode];
}

const SpectralTable* cieIlluminantTable(int illuminantCode) {
    constexpr int kFirstZeroedBasisCode = 4;
    // Codes 4 to 8 become 0 to 4; code 9 gives 5, fails the bound and falls through to
    // illuminantTable, which returns null.
    const int basis = illuminantCode - kFirstZeroedBasisCode;
    if (basis >= 0 && basis < static_cast<int>(signedBasisSpd.size())) {
        return &signedBasisSpd[basis];
    }
    return illuminantTable(illuminantCode);
}

double whiteLuminance(const SpectralTable& power) {
    double sum = 0.0;
    for (int j = 0; j < kWavelengthSamples; ++j) {
        sum += power[j] * cmf2deg[j].ybar;
    }
    return sum;
}

SpectralTable atD65Luminance(const SpectralTable& power) {
    const double luminance = whiteLuminance(power);
    // The negated comparison also refuses NaN, for which every ordering test is false.
    if (!(luminance > 0.0) || !std::isfinite(luminance)) {
        throw std::invalid_argument("a lamp without luminance between 380 and 780 nm");
    }
    const double scale = whiteLuminance(d65Spd) / luminance;
    SpectralTable scaled{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        scaled[j] = power[j] * scale;
        // Power where ȳ is 0 adds nothing to the luminance but is scaled all the same, so it can
        // overflow here.
        if (!std::isfinite(scaled[j])) {
            throw std::invalid_argument("a lamp far brighter where the eye sees nothing");
        }
    }
    return scaled;
}

}  // namespace mavo
