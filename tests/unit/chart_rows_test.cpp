// mavo-chart's rows: in chart colours they are the desktop program's chart, for every offered
// illuminant under both observers, and computing them leaves the desktop program's tables alone.
#include <gtest/gtest.h>

#include "colorimetry/illuminant_choices.h"
#include "mavo/chart_state.h"
#include "retardation/chart_rows.h"

namespace mavo {
namespace {

// The expected values come from the shared tables, filled in a fixed order: weighting, then
// summing, then normalising, each step reading what the one before it left.
TEST(ChartRows, ChartColoursAreTheDesktopChartForEveryIlluminantAndObserver) {
    for (int observer : {1, 2}) {
        for (const IlluminantChoice& choice : illuminantChoices) {
            SCOPED_TRACE(std::string(choice.shortName) + ", observer " + std::to_string(observer));
            const std::vector<ChartRow> rows = computeChartRows(ColourMode::chart, choice.code, observer);
            // A non-zero return stops the test here, since the tables could still hold the
            // previous pair's chart.
            ASSERT_EQ(weightColorMatching(choice.code, observer), 0);
            sumTristimulusRows();
            convertAndNormalize();
            // Checked before the loop, which indexes rows up to kRetardationSteps - 1.
            ASSERT_EQ(rows.size(), static_cast<size_t>(kRetardationSteps));
            for (int i = 0; i < kRetardationSteps; ++i) {
                // Multiples of 2.5 are exact in binary, so equality is fair: row 400 is exactly
                // 1000 nm.
                ASSERT_EQ(rows[i].retardationNm, 2.5 * i);
                ASSERT_EQ(rows[i].xyz.y, tristimulusRows[i].y) << "row " << i;
                ASSERT_EQ(rows[i].rgb.r, displayRows[i].r) << "row " << i;
                ASSERT_EQ(rows[i].rgb.g, displayRows[i].g) << "row " << i;
                ASSERT_EQ(rows[i].rgb.b, displayRows[i].b) << "row " << i;
            }
        }
    }
}

TEST(ChartRows, ComputingLeavesTheDesktopTablesAlone) {
    for (ColourMode mode : {ColourMode::chart, ColourMode::srgb}) {
        // Negative markers, different for each component, make an overwrite visible;
        // convertAndNormalize, for one, leaves no negative in displayRows.
        weightedCmf.fill({-1.0, -2.0, -3.0});
        tristimulusRows.fill({-4.0, -5.0, -6.0});
        displayRows.fill({-7.0, -8.0, -9.0});
        computeChartRows(mode, 3, 2);
        EXPECT_EQ(weightedCmf[40].ybar, -2.0);
        EXPECT_EQ(tristimulusRows[400].y, -5.0);
        EXPECT_EQ(displayRows[400].g, -8.0);
    }
}

TEST(ChartRows, CodesWithoutTablesAreRefused) {
    // Each call has one bad argument: illuminant 9 has no table, while observer 1 is valid.
    EXPECT_THROW(computeChartRows(ColourMode::chart, 9, 1), std::invalid_argument);
    // Here illuminant 1 is valid and observer 3 is not.
    EXPECT_THROW(computeChartRows(ColourMode::srgb, 1, 3), std::invalid_argument);
}

}  // namespace
}  // namespace mavo
