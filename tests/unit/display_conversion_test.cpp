// Conversion to CIE 1931 RGB, clipping and normalisation of the chart.

#include <gtest/gtest.h>

#include <algorithm>

#include "colorimetry/display_conversion.h"
#include "mavo/chart_state.h"

namespace mavo {
namespace {

TEST(TristimulusToRgb, AppliesTheMatrix) {
    struct Case {
        Xyz xyz;
        Rgb rgb;
    };
    // Unit vectors pick out the columns; the others are worked by hand.
    const Case cases[] = {
        {{1, 0, 0}, {0.4184, -0.0912, 0.0009}},
        {{0, 1, 0}, {-0.1586, 0.2524, -0.0026}},
        {{0, 0, 1}, {-0.0828, 0.0157, 0.1786}},
        {{1, 1, 1}, {0.177, 0.1769, 0.1769}},
        {{10, -2, 0.5}, {4.4598, -1.40895, 0.1035}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "XYZ " << c.xyz.x << ", " << c.xyz.y << ", " << c.xyz.z);
        const Rgb rgb = tristimulusToRgb(c.xyz.x, c.xyz.y, c.xyz.z);
        EXPECT_NEAR(rgb.r, c.rgb.r, 1e-12);
        EXPECT_NEAR(rgb.g, c.rgb.g, 1e-12);
        EXPECT_NEAR(rgb.b, c.rgb.b, 1e-12);
    }
}

// Charts made of two non-zero rows (0 and 999) with hand-computed results.
TEST(ConvertAndNormalize, ClipsAndScalesOnlyAboveOne) {
    struct Case {
        const char* name;
        Xyz first, last;
        Rgb expectedFirst, expectedLast;
    };
    const Case cases[] = {
        // R = 418.4 is the maximum; G = -91.2 is clipped, also after the division.
        {"scaled, negative clipped", {1000, 0, 0}, {0, 0, 1}, {1.0, 0.0, 0.9 / 418.4}, {0.0, 0.0157 / 418.4, 0.1786 / 418.4}},
        // Largest component 0.4184: the chart is clipped but not scaled.
        {"unscaled below 1", {1, 0, 0}, {0, 0, 1}, {0.4184, 0.0, 0.0009}, {0.0, 0.0157, 0.1786}},
        // G = -252.4 outweighs R = 158.6 but must not become the divisor.
        {"negatives do not scale", {0, -1000, 0}, {0, 0, 1}, {1.0, 0.0, 2.6 / 158.6}, {0.0, 0.0157 / 158.6, 0.1786 / 158.6}},
        // Nothing positive: all zeros, no division.
        {"nothing positive", {-1, -1, -1}, {0, 0, 0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tristimulusRows = {};
        tristimulusRows.front() = c.first;
        tristimulusRows.back() = c.last;
        displayRows.fill({-7.0, -7.0, -7.0});
        convertAndNormalize();
        const Rgb& first = displayRows.front();
        const Rgb& last = displayRows.back();
        EXPECT_NEAR(first.r, c.expectedFirst.r, 1e-12);
        EXPECT_NEAR(first.g, c.expectedFirst.g, 1e-12);
        EXPECT_NEAR(first.b, c.expectedFirst.b, 1e-12);
        EXPECT_NEAR(last.r, c.expectedLast.r, 1e-12);
        EXPECT_NEAR(last.g, c.expectedLast.g, 1e-12);
        EXPECT_NEAR(last.b, c.expectedLast.b, 1e-12);
        EXPECT_EQ(displayRows[500].r, 0.0);
        EXPECT_EQ(displayRows[500].g, 0.0);
        EXPECT_EQ(displayRows[500].b, 0.0);
    }
}

// With every illuminant that has a table the largest raw component exceeds 1, so every chart is scaled and
// reaches exactly 1 somewhere; equal energy (0.2643) only just, the 100-at-560-nm tables by hundreds.
TEST(ConvertAndNormalize, EveryIlluminantGivesAChartScaledToOne) {
    for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13}) {
        SCOPED_TRACE(testing::Message() << "illuminant " << code);
        ASSERT_EQ(weightColorMatching(code, 1), 0);
        sumTristimulusRows();
        double rawMaximum = 0.0;
        for (const Xyz& t : tristimulusRows) {
            const Rgb rgb = tristimulusToRgb(t.x, t.y, t.z);
            rawMaximum = std::max({rawMaximum, rgb.r, rgb.g, rgb.b});
        }
        if (code == 2) {
            EXPECT_GT(rawMaximum, 1.0);
            EXPECT_LT(rawMaximum, 2.0);
        } else {
            EXPECT_GT(rawMaximum, 100.0);
        }

        convertAndNormalize();
        double maximum = 0.0;
        double minimum = 1.0;
        for (const Rgb& rgb : displayRows) {
            maximum = std::max({maximum, rgb.r, rgb.g, rgb.b});
            minimum = std::min({minimum, rgb.r, rgb.g, rgb.b});
        }
        EXPECT_EQ(maximum, 1.0);
        EXPECT_GE(minimum, 0.0);
        EXPECT_LT(std::max({displayRows[0].r, displayRows[0].g, displayRows[0].b}), 1e-9) << "row 0 is black";
    }
}

// displayRows is recomputed from tristimulusRows, never from its own previous contents.
TEST(ConvertAndNormalize, SecondCallGivesTheSameRows) {
    ASSERT_EQ(weightColorMatching(10, 1), 0);
    sumTristimulusRows();
    convertAndNormalize();
    const std::array<Rgb, kRetardationSteps> first = displayRows;
    displayRows.fill({5.0, -5.0, 0.5});
    convertAndNormalize();
    for (int i = 0; i < kRetardationSteps; ++i) {
        ASSERT_EQ(displayRows[i].r, first[i].r) << "row " << i;
        ASSERT_EQ(displayRows[i].g, first[i].g) << "row " << i;
        ASSERT_EQ(displayRows[i].b, first[i].b) << "row " << i;
    }
}

}  // namespace
}  // namespace mavo
