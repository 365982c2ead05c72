// Spectral tables: published check values, the shape rules of the daylight tables, the coefficient
// computation and the code lookups.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "colorimetry/spectral_tables.h"

namespace mavo {
namespace {

double spd(int illuminantCode, int nm) {
    const SpectralTable* table = illuminantTable(illuminantCode);
    EXPECT_NE(table, nullptr) << "illuminant code " << illuminantCode;
    return table == nullptr ? NAN : (*table)[sampleIndex(nm)];
}

constexpr int kCodesWithTables[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13};

struct CheckValue {
    int code;
    int nm;
    double value;
};

// Every value must be the double nearest the decimal the rule gives, hence compared exactly.
TEST(SpectralTables, IlluminantCheckValuesAreExact) {
    const CheckValue cases[] = {
        {1, 380, 49.9755},     {1, 400, 82.7549},     {1, 780, 63.3828},       // D65 as published
        {3, 380, 9.7951},      {3, 780, 241.675},                              // A, six significant figures
        {4, 380, 49.9755},     {4, 385, 52.3118},     {4, 390, 54.6482},       // below 400 nm code 4 is D65
        {4, 395, 68.7015},     {4, 400, 81.997},
        {5, 380, 24.461},      {5, 390, 29.8404},     {5, 395, 39.5503},
        {5, 400, 49.664},      {5, 600, 91.6744},     {5, 780, 67.4956},
        {6, 380, 63.415},      {6, 600, 88.052},                               // worked by hand from S0, S1, S2
        {7, 385, 15.2279},                                                     // 15.22795 cut, not rounded
        {8, 380, 94.943},      {8, 600, 88.9928},                              // worked by hand from S0, S1, S2
        {10, 380, 55.0615},    {10, 385, 57.20485},                            // exact, five decimals kept
        {11, 380, 19.895651},  {11, 400, 12.671882},  {11, 780, 132.935236},
        {12, 380, 17.973523},  {12, 400, 13.912704},
        {13, 380, 32.537093},
    };
    for (const CheckValue& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " at " << c.nm << " nm");
        EXPECT_EQ(spd(c.code, c.nm), c.value);
    }
}

TEST(SpectralTables, EveryTableButEqualEnergyIs100At560Nm) {
    for (int code : kCodesWithTables) {
        SCOPED_TRACE(testing::Message() << "code " << code);
        if (code == 2) {
            for (double value : *illuminantTable(code)) {
                EXPECT_EQ(value, 0.2643);
            }
        } else {
            EXPECT_EQ(spd(code, 560), 100.0);
        }
    }
}

// The zeroed basis keeps S2 = 0.05 at 395 nm (the mean of 1.2 and -1.1) while its neighbours become 1.2 and 0,
// so there, and only there, an in-between entry departs from the mean of its neighbours. Elsewhere the
// entries of codes 4 to 8 are means up to their four-decimal cut, those of code 10 exactly, and those of
// codes 11 to 13 up to their six-decimal rounding.
TEST(SpectralTables, InBetweenSamplesAreMeansExceptAt395NmOfTheZeroedBasis) {
    struct Case {
        int code;
        double tolerance;
    };
    const Case cases[] = {{4, 5e-5}, {5, 5e-5},  {6, 5e-5},  {7, 5e-5},  {8, 5e-5},
                          {10, 1e-12}, {11, 5e-7}, {12, 5e-7}, {13, 5e-7}};
    for (const Case& c : cases) {
        const SpectralTable& table = *illuminantTable(c.code);
        for (int j = 1; j < kWavelengthSamples; j += 2) {
            SCOPED_TRACE(testing::Message() << "code " << c.code << " at " << wavelengthNm(j) << " nm");
            const double mean = (table[j - 1] + table[j + 1]) / 2;
            if (c.code <= 8 && wavelengthNm(j) == 395) {
                EXPECT_GT(std::abs(table[j] - mean), 0.1);
            } else {
                EXPECT_NEAR(table[j], mean, c.tolerance + 1e-12);
            }
        }
    }
    EXPECT_NEAR((spd(5, 390) + spd(5, 400)) / 2, 39.7522, 1e-12);
}

TEST(SpectralTables, DaylightCoefficientsToNineDecimals) {
    struct Case {
        double kelvin, m1, m2;
    };
    const Case cases[] = {
        {3200.0, -1.705239857, 7.382461931},
        {3300.0, -1.695920094, 6.622148804},
        {5500.0, -0.786338429, -0.196292584},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kelvin << " K");
        const DaylightCoefficients m = daylightCoefficients(c.kelvin);
        EXPECT_NEAR(m.m1, c.m1, 5e-10);
        EXPECT_NEAR(m.m2, c.m2, 5e-10);
    }
}

TEST(SpectralTables, ObserverCheckValues) {
    struct Case {
        const ObserverTable* table;
        int nm;
        CmfRow row;
    };
    const Case cases[] = {
        {&cmf2deg, 380, {0.0014, 0.0, 0.0065}},  {&cmf2deg, 395, {0.0076, 0.0002, 0.0362}},
        {&cmf2deg, 555, {0.512, 1.0, 0.0057}},   {&cmf2deg, 600, {1.06, 0.631, 0.0008}},
        {&cmf2deg, 780, {0.0, 0.0, 0.0}},        {&cmf10deg, 380, {0.0002, 0.0, 0.0007}},
        {&cmf10deg, 555, {0.6161, 0.9991, 0.0011}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.table == &cmf2deg ? "2°" : "10°") << " at " << c.nm << " nm");
        const CmfRow& row = (*c.table)[sampleIndex(c.nm)];
        EXPECT_EQ(row.xbar, c.row.xbar);
        EXPECT_EQ(row.ybar, c.row.ybar);
        EXPECT_EQ(row.zbar, c.row.zbar);
    }
    for (int j = 0; j < kWavelengthSamples; ++j) {
        SCOPED_TRACE(testing::Message() << wavelengthNm(j) << " nm");
        if (wavelengthNm(j) >= 630) {
            EXPECT_EQ(cmf2deg[j].zbar, 0.0);
        }
        if (wavelengthNm(j) >= 560) {
            EXPECT_EQ(cmf10deg[j].zbar, 0.0);
        }
    }
}

TEST(SpectralTables, LookupsByCode) {
    EXPECT_EQ(observerTable(1), &cmf2deg);
    EXPECT_EQ(observerTable(2), &cmf10deg);
    for (int code : {0, 3, -1}) {
        SCOPED_TRACE(testing::Message() << "observer code " << code);
        EXPECT_EQ(observerTable(code), nullptr);
    }
    for (int code : {0, 9, 14, -1}) {
        SCOPED_TRACE(testing::Message() << "illuminant code " << code);
        EXPECT_EQ(illuminantTable(code), nullptr);
    }
    EXPECT_EQ(illuminantTable(1), &d65Spd);
    EXPECT_EQ(illuminantTable(2), &equalEnergySpd);
    EXPECT_EQ(illuminantTable(3), &illuminantASpd);
}

// The CIE's typical LEDs as CIE 015:2018 tabulates them (data/cie/led_illuminants_cie2018.csv).
TEST(SpectralTables, LedTablesHoldThePublishedValues) {
    const struct {
        const char* led;
        int column;
        int nm;
        double value;
    } cases[] = {
        {"LED-B1", 0, 450, 7.89},   {"LED-B1", 0, 605, 21},     {"LED-B2", 1, 560, 14.7},
        {"LED-B3", 2, 600, 16.5},   {"LED-B4", 3, 530, 14.3},   {"LED-B5", 4, 450, 32.34},
        {"LED-BH1", 5, 625, 40.75}, {"LED-RGB1", 6, 635, 62.69}, {"LED-RGB1", 6, 380, 0},
        {"LED-V1", 7, 415, 17.9},   {"LED-V2", 8, 380, 0.01},   {"LED-V2", 8, 780, 0.84},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.led << " at " << c.nm << " nm");
        EXPECT_EQ(ledPublishedSpd[sampleIndex(c.nm)].power[c.column], c.value);
    }
}

double luminanceOf(const SpectralTable& power) {
    double y = 0.0;
    for (int j = 0; j < kWavelengthSamples; ++j) {
        y += power[j] * cmf2deg[j].ybar;
    }
    return y;
}

// An LED's or a lamp's power is taken at D65's luminance, keeping its shape: a chart under it
// stands beside the others', whatever the scale of its table.
TEST(SpectralTables, LedsAndLampsTakeTheLuminanceOfD65) {
    const double d65 = luminanceOf(d65Spd);
    for (int led = 0; led < kLedIlluminantCount; ++led) {
        SCOPED_TRACE(testing::Message() << "LED " << led);
        EXPECT_NEAR(luminanceOf(ledSpd[led]), d65, 1e-12 * d65);
        const double scale = ledSpd[led][sampleIndex(560)] / ledPublishedSpd[sampleIndex(560)].power[led];
        for (int j = 0; j < kWavelengthSamples; ++j) {
            EXPECT_NEAR(ledSpd[led][j], scale * ledPublishedSpd[j].power[led], 1e-12 * scale * 100);
        }
    }
    for (double scale : {1e-6, 1.0, 3.0, 1e9}) {
        SCOPED_TRACE(testing::Message() << "D65 times " << scale);
        SpectralTable scaled = d65Spd;
        for (double& power : scaled) {
            power *= scale;
        }
        const SpectralTable back = atD65Luminance(scaled);
        for (int j = 0; j < kWavelengthSamples; ++j) {
            EXPECT_NEAR(back[j], d65Spd[j], 1e-12 * d65Spd[j]);
        }
    }
    SpectralTable dark{};
    EXPECT_THROW(atD65Luminance(dark), std::invalid_argument);
    dark[sampleIndex(780)] = 1.0;  // where the 2° observer's ȳ is 0 to its four decimals
    EXPECT_THROW(atD65Luminance(dark), std::invalid_argument);
}

}  // namespace
}  // namespace mavo
