// The Michel-Levy chart's pieces without a file: the field's colour at and between the rows,
// and where the birefringence lines leave the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "retardation/chart_rows.h"
#include "retardation/colour_at_retardation.h"
#include "michel_levy/michel_levy_layout.h"

namespace mavo {
namespace {

// Checks the chart's geometry and colours from values computed in memory, with no drawing. The
// parameterised fixture runs its colour test once per ColourMode, comparing interpolated field
// colours with the computed rows. The line tests pin down where a birefringence line meets the
// field's edge and which lines are labelled. The layout tests then check that field edges, axis
// mappings and thickness ticks agree with one another at several resolutions and heights.
class FieldColour : public ::testing::TestWithParam<ColourMode> {};

TEST_P(FieldColour, IsEachRowsOwnColourAtItsRetardationAndAMixBetween) {
    const ColourMode mode = GetParam();
    // With these arguments the rows lie 2.5 nm apart, so row i stands at 2.5 * i; row 4, for
    // instance, is at 10 nm.
    const std::vector<ChartRow> rows = computeChartRows(mode, 10, 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shownColour(mode, rows[i].rgb), rows[i].shown) << "the rows' own 8-bit rule";
        EXPECT_EQ(colourAtRetardation(rows, mode, 2.5 * i), rows[i].shown);
        if (i + 1 < rows.size()) {
            // A quarter of the way to the next row: within the two rows' colours, a level of
            // rounding aside.
            const Rgb8 mixed = colourAtRetardation(rows, mode, 2.5 * i + 0.625);
            const Rgb8& a = rows[i].shown;
            const Rgb8& b = rows[i + 1].shown;
            for (auto [m, x, y] : {std::tuple{mixed.red, a.red, b.red}, std::tuple{mixed.green, a.green, b.green},
                                   std::tuple{mixed.blue, a.blue, b.blue}}) {
                // The one-level slack is added in int, so a channel at 255 does not wrap. Rows at
                // 100 and 104 would allow 99 to 105.
                EXPECT_GE(m + 1, std::min(x, y));
                EXPECT_LE(m, std::max(x, y) + 1);
            }
        }
    }
    EXPECT_EQ(colourAtRetardation(rows, mode, 2500.0), rows.back().shown) << "held past the last row";
}

INSTANTIATE_TEST_SUITE_P(BothModes, FieldColour, ::testing::Values(ColourMode::chart, ColourMode::srgb));

// Retardation in nm is birefringence × thickness in µm × 1000. A line leaves through the top if it
// is still within 2500 nm at the greatest thickness, and the exact corner counts as top. Otherwise
// it leaves on the right, at 2500 / (1000 × birefringence) µm: about 14.53 for 0.172.
TEST(BirefringenceLines, LeaveThroughTheTopOrTheRightEdge) {
    const struct {
        double birefringence, maxThicknessUm;
        double retardationNm, thicknessUm;
        FieldEdge edge;
    } cases[] = {
        {0.001, 50.0, 50.0, 50.0, FieldEdge::top},     // 0.001 × 50 µm = 50 nm
        {0.009, 30.0, 270.0, 30.0, FieldEdge::top},    // quartz in a standard section
        {0.05, 50.0, 2500.0, 50.0, FieldEdge::top},    // through the corner
        {0.1, 50.0, 2500.0, 25.0, FieldEdge::right},   // 2500 nm reached at 25 µm
        {0.172, 50.0, 2500.0, 2500.0 / 172.0, FieldEdge::right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.birefringence);
        const LineExit exit = lineExit(c.birefringence, c.maxThicknessUm);
        EXPECT_NEAR(exit.retardationNm, c.retardationNm, 1e-9);
        EXPECT_NEAR(exit.thicknessUm, c.thicknessUm, 1e-9);
        EXPECT_EQ(exit.edge, c.edge);
    }
}

TEST(BirefringenceLines, AreTheUsualSetWithTheirLabels) {
    const std::vector<double> values = standardBirefringences();
    std::vector<std::string> labels;
    for (double value : values) {
        labels.push_back(birefringenceText(value));
    }
    // The steps widen from 0.001 to 0.002 after 0.01, 0.005 after 0.03, 0.01 after 0.05 and 0.02
    // after 0.10, with 0.17 last. Labels keep at least two decimals, hence "0.10", and a third
    // only where needed.
    const std::vector<std::string> expected = {
        "0.001", "0.002", "0.003", "0.004", "0.005", "0.006", "0.007", "0.008", "0.009", "0.01",
        "0.012", "0.014", "0.016", "0.018", "0.02",  "0.022", "0.024", "0.026", "0.028", "0.03",
        "0.035", "0.04",  "0.045", "0.05",  "0.06",  "0.07",  "0.08",  "0.09",  "0.10",  "0.12",
        "0.14",  "0.17"};
    EXPECT_EQ(labels, expected);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

TEST(MichelLevyLayout, RasterFieldEdgesFallOnWholePixels) {
    for (int dpi : {50, 72, 97, 150, 300, 600}) {
        SCOPED_TRACE(dpi);
        const double scale = dpi / kPointsPerInch;
        const MichelLevyLayout layout = michelLevyLayout(50.0, scale);
        for (double edge : {layout.fieldLeft, layout.fieldTop, layout.fieldRight, layout.fieldBottom}) {
            EXPECT_NEAR(edge * scale, std::round(edge * scale), 1e-9);
        }
        // Strictly less, so the right and bottom edges still fall inside the page's pixel grid.
        EXPECT_LT(layout.fieldRight * scale, pixelsFor(kPageWidthPt, scale));
        EXPECT_LT(layout.fieldBottom * scale, pixelsFor(kPageHeightPt, scale));
        EXPECT_DOUBLE_EQ(layout.x(0.0), layout.fieldLeft);
        EXPECT_DOUBLE_EQ(layout.x(kFieldRetardationNm), layout.fieldRight);
        // Thickness grows upwards while y grows downwards, so zero maps to the bottom edge.
        EXPECT_DOUBLE_EQ(layout.y(0.0), layout.fieldBottom);
        EXPECT_DOUBLE_EQ(layout.y(50.0), layout.fieldTop);
    }
}

TEST(MichelLevyLayout, ThicknessTicksEveryFiveMicrometresLabelledEveryTenOrWiderWhenTall) {
    const MichelLevyLayout usual = michelLevyLayout(50.0, 0.0);
    std::vector<double> values, labelled;
    for (const Tick& tick : thicknessTicks(usual, 3.0, 16.0)) {
        values.push_back(tick.value);
        if (tick.labelled) {
            labelled.push_back(tick.value);
        }
    }
    EXPECT_EQ(values, (std::vector<double>{0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50}));
    EXPECT_EQ(labelled, (std::vector<double>{0, 10, 20, 30, 40, 50}));

    for (double top : {37.5, 400.0, 10000.0}) {
        SCOPED_TRACE(top);
        const MichelLevyLayout layout = michelLevyLayout(top, 0.0);
        const std::vector<Tick> ticks = thicknessTicks(layout, 3.0, 16.0);
        // Stops the test here if there are fewer than two ticks, since the step is read from the
        // first two.
        ASSERT_GE(ticks.size(), 2u);
        const double step = ticks[1].value - ticks[0].value;
        EXPECT_GE(layout.y(0.0) - layout.y(step), 3.0) << "ticks apart";
        EXPECT_LE(ticks.back().value, top);
        // Together with the check before it, this leaves no room for another tick: at a top of
        // 37.5, a step of 5 would have to end at 35.
        EXPECT_GT(ticks.back().value + step, top) << "up to the top";
        // Negative means no label seen yet; zero cannot serve, as it is itself a labelled
        // thickness.
        double lastLabel = -1.0;
        for (const Tick& tick : ticks) {
            if (tick.labelled) {
                if (lastLabel >= 0.0) {
                    EXPECT_GE(layout.y(lastLabel) - layout.y(tick.value), 16.0) << "labels apart";
                }
                lastLabel = tick.value;
            }
        }
        EXPECT_TRUE(ticks.front().labelled);
    }
}

}  // namespace
}  // namespace mavo
