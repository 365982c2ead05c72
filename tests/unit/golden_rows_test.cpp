// Whole-pipeline check against reference colours computed outside the engine.

#include <gtest/gtest.h>

#include "colorimetry/display_conversion.h"

namespace mavo {
namespace {

struct GoldenRow {
    int illuminant;
    int row;
    Rgb rgb;
};

// Printed by tools/golden_rows.py, a separate Python implementation that derives the 2° observer, D65 and the
// 6800 K daylight table from the CIE's published CSV files and runs weighting, sums, conversion and scaling
// itself. Row 700 of code 10 has its red clipped to 0.
constexpr GoldenRow kGoldenRows[] = {
    {1, 100, {0.69900651196862529, 0.93300212770473634, 0.97361958596501597}},
    {1, 220, {0.067232863144509034, 0.039758939796387942, 0.39161897925878264}},
    {1, 440, {0.23455734199253964, 0.13861414108663658, 0.84380055016892319}},
    {1, 700, {0.0025447506295117237, 0.42833166293123048, 0.34447524475349089}},
    {1, 999, {0.2489315355171911, 0.57522902688112665, 0.6281832689880118}},
    {10, 100, {0.65388398656700808, 0.90064718971419466, 0.97333014381603111}},
    {10, 220, {0.062021124492274593, 0.038739974898492166, 0.39352846450166923}},
    {10, 440, {0.21691682352787872, 0.13492314407331807, 0.84521023148514884}},
    {10, 700, {0, 0.41611397076447304, 0.34185461546749946}},
    {10, 999, {0.23405120165327045, 0.55404948042689861, 0.62787038191554101}},
};

TEST(GoldenRows, MatchTheIndependentComputation) {
    for (int illuminant : {1, 10}) {
        ASSERT_EQ(weightColorMatching(illuminant, 1), 0);
        sumTristimulusRows();
        convertAndNormalize();
        for (const GoldenRow& golden : kGoldenRows) {
            if (golden.illuminant != illuminant) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "illuminant " << illuminant << ", row " << golden.row);
            const Rgb& rgb = displayRows[golden.row];
            EXPECT_NEAR(rgb.r, golden.rgb.r, 1e-9);
            EXPECT_NEAR(rgb.g, golden.rgb.g, 1e-9);
            EXPECT_NEAR(rgb.b, golden.rgb.b, 1e-9);
        }
    }
}

}  // namespace
}  // namespace mavo
