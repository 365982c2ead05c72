// CIE daylight illuminants: the daylight components S0, S1, S2, the daylight-locus coefficients M1, M2,
// and the two rules that build the tables of illuminant codes 4 to 8 and 10 to 13 from them.

#include <algorithm>
#include <cmath>
#include <iterator>

#include "colorimetry/spectral_tables.h"

namespace mavo {

namespace {

struct ComponentRow {
    double s0, s1, s2;
};

// Components of the relative spectral distribution of daylight, S0, S1, S2, every 10 nm from 380 nm to 780 nm.
// Source: CIE dataset "Components of the relative spectral distribution of daylight used in the calculation of
// relative spectral power distributions of CIE daylight illuminants of different correlated colour temperatures",
// DOI 10.25039/CIE.DS.w7zunnny (CIE 015:2018 Table 6), as the CIE writes them.
// Data licence CC BY-SA 4.0, attribution: International Commission on Illumination (CIE), Vienna.
constexpr ComponentRow kComponents[] = {
    {63.40, 38.50, 3.00},     // 380
    {65.80, 35.00, 1.20},     // 390
    {94.80, 43.40, -1.10},    // 400
    {104.80, 46.30, -0.50},   // 410
    {105.90, 43.90, -0.70},   // 420
    {96.80, 37.10, -1.20},    // 430
    {113.90, 36.70, -2.60},   // 440
    {125.60, 35.90, -2.90},   // 450
    {125.50, 32.60, -2.80},   // 460
    {121.30, 27.90, -2.60},   // 470
    {121.30, 24.30, -2.60},   // 480
    {113.50, 20.10, -1.80},   // 490
    {113.10, 16.20, -1.50},   // 500
    {110.80, 13.20, -1.30},   // 510
    {106.50, 8.60, -1.20},    // 520
    {108.80, 6.10, -1.00},    // 530
    {105.30, 4.20, -0.50},    // 540
    {104.40, 1.90, -0.30},    // 550
    {100.00, 0.00, 0.00},     // 560
    {96.00, -1.60, 0.20},     // 570
    {95.10, -3.50, 0.50},     // 580
    {89.10, -3.50, 2.10},     // 590
    {90.50, -5.80, 3.20},     // 600
    {90.30, -7.20, 4.10},     // 610
    {88.40, -8.60, 4.70},     // 620
    {84.00, -9.50, 5.10},     // 630
    {85.10, -10.90, 6.70},    // 640
    {81.90, -10.70, 7.30},    // 650
    {82.60, -12.00, 8.60},    // 660
    {84.90, -14.00, 9.80},    // 670
    {81.30, -13.60, 10.20},   // 680
    {71.90, -12.00, 8.30},    // 690
    {74.30, -13.30, 9.60},    // 700
    {76.40, -12.90, 8.50},    // 710
    {63.30, -10.60, 7.00},    // 720
    {71.70, -11.60, 7.60},    // 730
    {77.00, -12.20, 8.00},    // 740
    {65.20, -10.20, 6.70},    // 750
    {47.70, -7.80, 5.20},     // 760
    {68.60, -11.20, 7.40},    // 770
    {65.00, -10.40, 6.80},    // 780
};
static_assert(std::size(kComponents) == (kWavelengthSamples + 1) / 2, "one row per 10-nm sample");

// The daylight sums of codes 4 to 8 and 10 have exact decimal values, so they are taken in integers.
// Every published component is a whole number of tenths; on the 5-nm grid a component is counted in twentieths
// (a 10-nm value doubled, an in-between value the sum of its two neighbours, that is twice their mean) and
// a coefficient in thousandths, so S0 + M1·S1 + M2·S2 comes out in whole units of 0.00005.
constexpr long kSumUnitsPerOne = 20 * 1000;

constexpr long scaledToInteger(double value, long scale) {
    return static_cast<long>(value < 0 ? value * scale - 0.5 : value * scale + 0.5);
}

struct ComponentTwentieths {
    long s0, s1, s2;
};

constexpr ComponentTwentieths componentsAt(int j) {
    const ComponentRow& lower = kComponents[j / 2];
    const ComponentRow& upper = kComponents[(j + 1) / 2];  // the same row at a 10-nm sample
    return {scaledToInteger(lower.s0, 10) + scaledToInteger(upper.s0, 10),
            scaledToInteger(lower.s1, 10) + scaledToInteger(upper.s1, 10),
            scaledToInteger(lower.s2, 10) + scaledToInteger(upper.s2, 10)};
}

// S0 + M1·S1 + M2·S2 with coefficients to three decimals; exact, and held without rounding.
constexpr SpectralTable daylightTable(double m1, double m2) {
    const long m1Thousandths = scaledToInteger(m1, 1000);
    const long m2Thousandths = scaledToInteger(m2, 1000);
    SpectralTable table{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        const ComponentTwentieths s = componentsAt(j);
        const long units = 1000 * s.s0 + m1Thousandths * s.s1 + m2Thousandths * s.s2;
        table[j] = static_cast<double>(units) / kSumUnitsPerOne;
    }
    return table;
}

// The same sum with every negative sample of S1 and S2 replaced by 0 (after the in-between means are
// formed), cut to four decimals. Its exact fifth decimal is 0 or 5; cutting drops it.
constexpr SpectralTable zeroedBasisTable(double m1, double m2) {
    const long m1Thousandths = scaledToInteger(m1, 1000);
    const long m2Thousandths = scaledToInteger(m2, 1000);
    SpectralTable table{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        const ComponentTwentieths s = componentsAt(j);
        const long units = 1000 * s.s0 + m1Thousandths * std::max(s.s1, 0L) + m2Thousandths * std::max(s.s2, 0L);
        table[j] = static_cast<double>(units / 2) / 10000.0;  // units / 2 counts 0.0001 steps, cut toward zero
    }
    return table;
}

// Daylight at a correlated colour temperature, with M1 and M2 computed and not rounded, each value
// rounded to six decimals.
SpectralTable computedDaylightTable(double kelvin) {
    const DaylightCoefficients m = daylightCoefficients(kelvin);
    SpectralTable table{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        const ComponentTwentieths s = componentsAt(j);
        const double value = s.s0 / 20.0 + m.m1 * (s.s1 / 20.0) + m.m2 * (s.s2 / 20.0);
        table[j] = std::round(value * 1e6) / 1e6;
    }
    return table;
}

}  // namespace

// Chromaticity of the daylight locus by the CIE 015 expression for 4000 K to 7000 K (applied unchanged
// below 4000 K too), then M1 and M2. M2 uses 31.4420 where CIE 015 prints 31.4424: the program's
// daylight tables have always been computed with 31.4420 (the other value moves them by up to 0.01).
DaylightCoefficients daylightCoefficients(double kelvin) {
    const double t = kelvin;
    const double xD = -4.6070e9 / (t * t * t) + 2.9678e6 / (t * t) + 0.09911e3 / t + 0.244063;
    const double yD = -3.000 * xD * xD + 2.870 * xD - 0.275;
    const double m = 0.0241 + 0.2562 * xD - 0.7341 * yD;
    return {(-1.3515 - 1.7703 * xD + 5.9114 * yD) / m, (0.0300 - 31.4420 * xD + 30.0717 * yD) / m};
}

// Codes 4 to 8, CIE coefficients rounded to three decimals (7300 K and 9500 K by the CIE expression for
// 7000 K to 25 000 K).
constexpr std::array<SpectralTable, 5> zeroedBasisSpd = {
    zeroedBasisTable(-0.295, -0.689),  // code 4, about 6500 K
    zeroedBasisTable(-1.040, 0.367),   // code 5, 5000 K
    zeroedBasisTable(0.060, -0.765),   // code 6, 7300 K
    zeroedBasisTable(-1.505, 2.827),   // code 7, 4000 K
    zeroedBasisTable(0.856, -0.471),   // code 8, 9500 K
};

// The same coefficients by the daylight rule, signs kept: exact, like code 10.
const std::array<SpectralTable, 5> signedBasisSpd = {
    daylightTable(-0.295, -0.689),  // code 4
    daylightTable(-1.040, 0.367),   // code 5
    daylightTable(0.060, -0.765),   // code 6
    daylightTable(-1.505, 2.827),   // code 7
    daylightTable(0.856, -0.471),   // code 8
};

// Codes 10 to 13.
const std::array<SpectralTable, 4> daylightSpd = {
    daylightTable(-0.159, -0.739),   // code 10, 6800 K, CIE coefficients to three decimals
    computedDaylightTable(3200.0),   // code 11
    computedDaylightTable(3300.0),   // code 12
    computedDaylightTable(5500.0),   // code 13
};

}  // namespace mavo
