// Illuminant weighting and the crossed-polariser sums.

#include <gtest/gtest.h>

#include <cmath>

#include "colorimetry/display_conversion.h"
#include "colorimetry/interference.h"
#include "mavo/chart_state.h"

namespace mavo {
namespace {

void expectRowsEqual(const std::array<CmfRow, kWavelengthSamples>& actual, const ObserverTable& expected,
                     double factor = 1.0) {
    for (int j = 0; j < kWavelengthSamples; ++j) {
        SCOPED_TRACE(testing::Message() << "row " << j);
        EXPECT_DOUBLE_EQ(actual[j].xbar, expected[j].xbar * factor);
        EXPECT_DOUBLE_EQ(actual[j].ybar, expected[j].ybar * factor);
        EXPECT_DOUBLE_EQ(actual[j].zbar, expected[j].zbar * factor);
    }
}

TEST(WeightColorMatching, WeightsTheObserverByTheIlluminant) {
    struct Case {
        int illuminant, observer;
        const ObserverTable* table;
    };
    for (const Case& c : {Case{1, 1, &cmf2deg}, Case{10, 1, &cmf2deg}, Case{3, 2, &cmf10deg}}) {
        SCOPED_TRACE(testing::Message() << "illuminant " << c.illuminant << ", observer " << c.observer);
        weightedCmf = {};
        ASSERT_EQ(weightColorMatching(c.illuminant, c.observer), 0);
        const SpectralTable& power = *illuminantTable(c.illuminant);
        for (int j = 0; j < kWavelengthSamples; ++j) {
            SCOPED_TRACE(testing::Message() << "row " << j);
            EXPECT_DOUBLE_EQ(weightedCmf[j].xbar, (*c.table)[j].xbar * power[j]);
            EXPECT_DOUBLE_EQ(weightedCmf[j].ybar, (*c.table)[j].ybar * power[j]);
            EXPECT_DOUBLE_EQ(weightedCmf[j].zbar, (*c.table)[j].zbar * power[j]);
        }
    }
}

TEST(WeightColorMatching, EqualEnergyScalesEveryRowBy02643) {
    ASSERT_EQ(weightColorMatching(2, 1), 0);
    expectRowsEqual(weightedCmf, cmf2deg, 0.2643);
}

// An illuminant without a table still leaves the observer copied in, replacing an earlier weighting.
TEST(WeightColorMatching, IlluminantWithoutTableLeavesTheUnweightedObserver) {
    for (int code : {9, 0, 14}) {
        SCOPED_TRACE(testing::Message() << "illuminant " << code);
        ASSERT_EQ(weightColorMatching(3, 1), 0);
        EXPECT_EQ(weightColorMatching(code, 1), 1);
        expectRowsEqual(weightedCmf, cmf2deg);
    }
}

TEST(WeightColorMatching, ObserverWithoutTableLeavesTheTableUntouched) {
    for (int observer : {3, 0}) {
        SCOPED_TRACE(testing::Message() << "observer " << observer);
        ASSERT_EQ(weightColorMatching(3, 1), 0);
        const std::array<CmfRow, kWavelengthSamples> before = weightedCmf;
        EXPECT_EQ(weightColorMatching(1, observer), 1);
        expectRowsEqual(weightedCmf, before);
    }
}

// With a single wavelength weighted by 1, row i of the sums is the weight w(i, λ) itself.
void weightOnlyWavelength(int nm) {
    weightedCmf = {};
    weightedCmf[sampleIndex(nm)] = {1.0, 1.0, 1.0};
    sumTristimulusRows();
}

TEST(SumTristimulusRows, WeightsAtWholeAndHalfWaveRetardations) {
    weightOnlyWavelength(500);
    const Xyz& halfWave = tristimulusRows[100];  // 250 nm: transmission nearly 1
    const Xyz& fullWave = tristimulusRows[200];  // 500 nm: transmission nearly 0
    for (double w : {halfWave.x, halfWave.y, halfWave.z}) {
        EXPECT_LE(w, 1.0);
        EXPECT_GT(w, 1.0 - 1e-9);
    }
    for (double w : {fullWave.x, fullWave.y, fullWave.z}) {
        EXPECT_GT(w, 0.0);
        EXPECT_LT(w, 1e-9);
    }
}

// At zero retardation the phase is 0.5·3.1416 = 1.5708 for every wavelength, 3.67e-6 past π/2, so each weight
// is cos²(1.5708) = 1.349e-11: tiny but not 0 (with π itself it would be below 1e-32).
TEST(SumTristimulusRows, RowZeroIsTinyButPositive) {
    ASSERT_EQ(weightColorMatching(10, 1), 0);
    sumTristimulusRows();
    Xyz unweighted{0.0, 0.0, 0.0};
    for (const CmfRow& row : weightedCmf) {
        unweighted.x += row.xbar;
        unweighted.y += row.ybar;
        unweighted.z += row.zbar;
    }
    const Xyz& zero = tristimulusRows[0];
    EXPECT_NEAR(zero.x / unweighted.x, 1.349e-11, 0.001e-11);
    EXPECT_NEAR(zero.y / unweighted.y, 1.349e-11, 0.001e-11);
    EXPECT_NEAR(zero.z / unweighted.z, 1.349e-11, 0.001e-11);
}

// The rows depend on the latest weighting only: nothing carries over from earlier presses.
TEST(SumTristimulusRows, RepeatedAndAlternatingCodesGiveIdenticalRows) {
    auto press = [](int illuminant) {
        EXPECT_EQ(weightColorMatching(illuminant, 1), 0);
        sumTristimulusRows();
    };
    press(1);
    const std::array<CmfRow, kWavelengthSamples> firstWeights = weightedCmf;
    const std::array<Xyz, kRetardationSteps> firstRows = tristimulusRows;

    auto expectSameAsFirst = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int j = 0; j < kWavelengthSamples; ++j) {
            EXPECT_EQ(weightedCmf[j].xbar, firstWeights[j].xbar);
            EXPECT_EQ(weightedCmf[j].ybar, firstWeights[j].ybar);
            EXPECT_EQ(weightedCmf[j].zbar, firstWeights[j].zbar);
        }
        for (int i = 0; i < kRetardationSteps; ++i) {
            ASSERT_EQ(tristimulusRows[i].x, firstRows[i].x) << "row " << i;
            ASSERT_EQ(tristimulusRows[i].y, firstRows[i].y) << "row " << i;
            ASSERT_EQ(tristimulusRows[i].z, firstRows[i].z) << "row " << i;
        }
    };
    press(1);
    expectSameAsFirst("second press of code 1");
    press(3);
    EXPECT_NE(tristimulusRows[400].x, firstRows[400].x);
    press(1);
    expectSameAsFirst("code 1 after code 3");
}

// The value functions compute without touching the desktop program's tables.
TEST(PureEngine, ValueFunctionsLeaveTheProcessTablesAlone) {
    weightedCmf.fill({-1.0, -2.0, -3.0});
    tristimulusRows.fill({-4.0, -5.0, -6.0});
    displayRows.fill({-7.0, -8.0, -9.0});
    const std::optional<WeightedCmf> weighted = weightedObserver(10, 1);
    ASSERT_TRUE(weighted.has_value());
    const DisplayRows display = normalizedDisplayRows(tristimulusSums(*weighted));
    EXPECT_GT(display[400].r, 0.0);
    for (const CmfRow& row : weightedCmf) {
        ASSERT_EQ(row.xbar, -1.0);
    }
    for (const Xyz& row : tristimulusRows) {
        ASSERT_EQ(row.x, -4.0);
    }
    for (const Rgb& row : displayRows) {
        ASSERT_EQ(row.r, -7.0);
    }
}

TEST(PureEngine, WeightingExistsOnlyForCodesWithTables) {
    EXPECT_FALSE(weightedObserver(9, 1).has_value());
    EXPECT_FALSE(weightedObserver(0, 1).has_value());
    EXPECT_FALSE(weightedObserver(14, 2).has_value());
    EXPECT_FALSE(weightedObserver(1, 3).has_value());
    ASSERT_TRUE(weightedObserver(3, 2).has_value());
    expectRowsEqual(*weightedObserver(2, 1), cmf2deg, 0.2643);
}

// Between the chart's rows the sums follow sin²(πR/λ), the crossed-polariser transmission. The
// program's 3.1416 for π moves each weight by less than 1e-4 up to 3000 nm, so each sum by less
// than 1e-4 of the sum at full transmission.
TEST(PureEngine, SumsAtAnyRetardationFollowTheTransmission) {
    const WeightedCmf weighted = *weightedObserver(1, 1);
    Xyz white{0.0, 0.0, 0.0};
    for (const CmfRow& row : weighted) {
        white.x += row.xbar;
        white.y += row.ybar;
        white.z += row.zbar;
    }
    for (double r : {0.0, 1.0, 251.25, 551.0, 1234.567, 2497.5, 3000.0}) {
        SCOPED_TRACE(testing::Message() << r << " nm");
        Xyz expected{0.0, 0.0, 0.0};
        for (int j = 0; j < kWavelengthSamples; ++j) {
            const double s = std::sin(M_PI * r / wavelengthNm(j));
            expected.x += s * s * weighted[j].xbar;
            expected.y += s * s * weighted[j].ybar;
            expected.z += s * s * weighted[j].zbar;
        }
        const Xyz sums = tristimulusAt(weighted, r);
        EXPECT_NEAR(sums.x, expected.x, 1e-4 * white.x);
        EXPECT_NEAR(sums.y, expected.y, 1e-4 * white.y);
        EXPECT_NEAR(sums.z, expected.z, 1e-4 * white.z);
    }
}

// The chart's sums take each row's transmission from the table kept for every illuminant: every
// row, of every weighting, is exactly the sum at that row's retardation.
TEST(PureEngine, ChartRowsAreTheSumsAtTheirRetardations) {
    for (const auto& [illuminant, observer] : {std::pair{10, 1}, std::pair{1, 1}, std::pair{3, 2}}) {
        SCOPED_TRACE(testing::Message() << "illuminant " << illuminant << ", observer " << observer);
        const WeightedCmf weighted = *weightedObserver(illuminant, observer);
        const TristimulusRows rows = tristimulusSums(weighted);
        for (int i = 0; i < kRetardationSteps; ++i) {
            const Xyz expected = tristimulusAt(weighted, retardationNm(i));
            ASSERT_EQ(rows[i].x, expected.x) << "row " << i;
            ASSERT_EQ(rows[i].y, expected.y) << "row " << i;
            ASSERT_EQ(rows[i].z, expected.z) << "row " << i;
        }
    }
}

}  // namespace
}  // namespace mavo
