// The illuminants that are not built from the daylight components: CIE D65 as published, the
// equal-energy illuminant and CIE standard illuminant A.

#include <cmath>

#include "colorimetry/counted_rows.h"
#include "colorimetry/spectral_tables.h"

namespace mavo {

namespace {

// Rounds a positive value below 10^figures to that many significant figures. The scale is then a small
// non-negative power of ten, hence exact, so the quotient is the double nearest the rounded decimal.
double roundToSignificantFigures(double value, int figures) {
    const int decimals = figures - 1 - static_cast<int>(std::floor(std::log10(value)));
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// CIE standard illuminant A by Planck's law as CIE 015 defines it: T = 2848 K, c2 = 1.435e7 nm·K,
// normalised to 100 at 560 nm and rounded to six significant figures like the CIE's own tabulation.
SpectralTable planckIlluminantA() {
    constexpr double kSecondRadiationConstant = 1.435e7;  // nm·K
    constexpr double kTemperature = 2848.0;               // K
    constexpr double kReferenceNm = 560.0;
    const double referenceTerm = std::expm1(kSecondRadiationConstant / (kTemperature * kReferenceNm));
    SpectralTable table{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        const double nm = wavelengthNm(j);
        const double power = 100.0 * std::pow(kReferenceNm / nm, 5) * referenceTerm /
                             std::expm1(kSecondRadiationConstant / (kTemperature * nm));
        table[j] = roundToSignificantFigures(power, 6);
    }
    return table;
}

constexpr SpectralTable constantTable(double value) {
    SpectralTable table{};
    for (double& entry : table) {
        entry = value;
    }
    return table;
}

}  // namespace

// CIE standard illuminant D65, relative spectral power every 5 nm from 380 nm to 780 nm (six significant figures).
// Source: CIE dataset "CIE standard illuminant D65", DOI 10.25039/CIE.DS.hjfjmt59.
// Data licence CC BY-SA 4.0, attribution: International Commission on Illumination (CIE), Vienna.
// Eight samples per line; the comment names the wavelength of the first.
constexpr SpectralTable d65Spd = countedRows<kWavelengthSamples, double>({
    49.9755,  52.3118,  54.6482,  68.7015,  82.7549,  87.1204,  91.486,   92.4589,    // 380
    93.4318,  90.057,   86.6823,  95.7736,  104.865,  110.936,  117.008,  117.41,     // 420
    117.812,  116.336,  114.861,  115.392,  115.923,  112.367,  108.811,  109.082,    // 460
    109.354,  108.578,  107.802,  106.296,  104.79,   106.239,  107.689,  106.047,    // 500
    104.405,  104.225,  104.046,  102.023,  100,      98.1671,  96.3342,  96.0611,    // 540
    95.788,   92.2368,  88.6856,  89.3459,  90.0062,  89.8026,  89.5991,  88.6489,    // 580
    87.6987,  85.4936,  83.2886,  83.4939,  83.6992,  81.863,   80.0268,  80.1207,    // 620
    80.2146,  81.2462,  82.2778,  80.281,   78.2842,  74.0027,  69.7213,  70.6652,    // 660
    71.6091,  72.979,   74.349,   67.9765,  61.604,   65.7448,  69.8856,  72.4863,    // 700
    75.087,   69.3398,  63.5927,  55.0054,  46.4182,  56.6118,  66.8054,  65.0941,    // 740
    63.3828,                                                                          // 780
});

// Equal energy. The constant is 0.2643 rather than 100: the chart is scaled to its largest component
// afterwards, and at this level that component still exceeds 1.
constexpr SpectralTable equalEnergySpd = constantTable(0.2643);

const SpectralTable illuminantASpd = planckIlluminantA();

}  // namespace mavo
