// From a colour back to retardations: every row's own colour leads back to that row, ties are
// all listed, the orders are named by the 551-nm marks of the chart, limits keep to their rows,
// and a comparison at any brightness discounts exposure.
#include <gtest/gtest.h>

#include <cmath>

#include "colorimetry/colour_difference.h"
#include "colorimetry/srgb_space.h"
#include "retardation/exposure.h"
#include "retardation/chart_rows.h"
#include "retardation/retardation_lookup.h"
#include "text/number_text.h"

namespace mavo {
namespace {

struct Chart {
    ColourMode mode;
    int illuminantCode;
};

TEST(RetardationLookup, EveryRowsColourFindsThatRowFirstAtDistanceZero) {
    for (const Chart chart : {Chart{ColourMode::chart, 10}, Chart{ColourMode::chart, 3},
                              Chart{ColourMode::srgb, 10}, Chart{ColourMode::srgb, 1}}) {
        const std::vector<ChartRow> rows = computeChartRows(chart.mode, chart.illuminantCode, 1);
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            SCOPED_TRACE(testing::Message() << "illuminant " << chart.illuminantCode << " row " << i);
            const std::vector<RetardationMatch> found = nearestRetardations(rows[i].shown, rows, 5);
            ASSERT_GE(found.size(), 5u);
            EXPECT_EQ(found[0].distance, 0.0);
            EXPECT_EQ(found[0].shown, rows[i].shown);
            // The row itself, or the first of the rows just before it that show the same colour.
            int first = i;
            while (first > 0 && i - first < kLookupNeighbourhoodRows &&
                   rows[first - 1].shown == rows[i].shown) {
                --first;
            }
            bool listed = false;
            for (const RetardationMatch& match : found) {
                listed = listed || (match.distance == 0.0 && match.retardationNm == 2.5 * first);
            }
            EXPECT_TRUE(listed);
            for (size_t k = 1; k < found.size(); ++k) {
                EXPECT_LE(found[k - 1].distance, found[k].distance);
            }
        }
    }
}

// Rows of one colour each, with `colour` at the given rows.
std::vector<ChartRow> rowsWith(const std::vector<int>& at, Rgb8 colour) {
    std::vector<ChartRow> rows(1000);
    for (int i = 0; i < 1000; ++i) {
        // A ramp of distinct dark colours, far from `colour`.
        rows[i] = {2.5 * i, {}, {}, {static_cast<unsigned char>(i % 100), 0, 0}};
    }
    for (int i : at) {
        rows[i].shown = colour;
    }
    return rows;
}

TEST(RetardationLookup, EquallyNearRetardationsOfDifferentOrdersAreAllListed) {
    const Rgb8 colour{40, 200, 120};
    // Three places of one colour, in the 1st, 3rd and 4th order; the list asks for only one.
    const std::vector<RetardationMatch> found =
        nearestRetardations(colour, rowsWith({100, 500, 700}, colour), 1);
    ASSERT_EQ(found.size(), 3u);
    const double expected[] = {250.0, 1250.0, 1750.0};
    const int orders[] = {1, 3, 4};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(found[k].retardationNm, expected[k]);
        EXPECT_EQ(found[k].order, orders[k]);
        EXPECT_EQ(found[k].distance, 0.0);
    }
}

TEST(RetardationLookup, OrdersEndAtTheMarksOf551Nanometres) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "1st"}, {550.0, "1st"}, {552.5, "2nd"}, {1100.0, "2nd"},
        {1102.5, "3rd"}, {1652.5, "3rd"}, {1655.0, "4th"}, {2202.5, "4th"}, {2205.0, "5th"},
    };
    for (const auto& [nm, name] : cases) {
        EXPECT_EQ(ordinal(interferenceOrder(nm)), name) << nm;
    }
    EXPECT_EQ(ordinal(11), "11th");
    EXPECT_EQ(ordinal(21), "21st");
}

// A limit decides which rows take part, not which are nearest around them: the row at the edge of
// a range is listed even though the same colour lies just outside.
TEST(RetardationLookup, LimitsKeepToTheirRowsAndTheRowAtTheirEdgeCounts) {
    const Rgb8 colour{40, 200, 120};
    std::vector<ChartRow> rows = rowsWith({300}, colour);
    rows[296].shown = Rgb8{40, 198, 120};  // nearly the colour, 10 nm before
    const struct {
        LookupLimits limits;
        double first;
    } cases[] = {
        {LookupLimits{}, 750.0},
        {LookupLimits{1, 1000, 0.0, 745.0}, 740.0},
        {LookupLimits{1, 1000, 700.0, 749.9}, 740.0},
        {LookupLimits{3, 5, 0.0, 1e9}, -1.0},  // the ramp only: the first is far
    };
    for (const auto& c : cases) {
        const std::vector<RetardationMatch> found = nearestRetardations(colour, rows, 5, c.limits);
        ASSERT_FALSE(found.empty());
        for (const RetardationMatch& match : found) {
            EXPECT_TRUE(c.limits.admits(match.retardationNm)) << match.retardationNm;
        }
        if (c.first >= 0.0) {
            EXPECT_EQ(found[0].retardationNm, c.first);
            EXPECT_LT(found[0].distance, 2.0);
        } else {
            EXPECT_GT(found[0].distance, kLikeColourDistance);
        }
    }
}

Rgb8 withLight(const Rgb8& colour, double share) {
    const Vector3 linear = linearFromSrgb(colour);
    return {eightBitLevel(encodeSrgb(share * linear[0])),
            eightBitLevel(encodeSrgb(share * linear[1])),
            eightBitLevel(encodeSrgb(share * linear[2]))};
}

// A row of a chart under another exposure finds itself at any brightness; rows too dark to carry
// a hue are not candidates, however like the colour they become when scaled up.
TEST(RetardationLookup, AnyBrightnessDiscountsExposureAndLeavesOutTheDarkRows) {
    const Rgb8 straw{245, 230, 168};
    std::vector<ChartRow> rows = rowsWith({400}, straw);
    rows[100].shown = withLight(straw, 0.005);  // the same hue, with 0.5 % of its light
    for (const double share : {0.4, 0.6, 1.0}) {
        SCOPED_TRACE(share);
        const Rgb8 photographed = withLight(straw, share);
        const std::vector<RetardationMatch> found =
            nearestRetardations(photographed, rows, 5, LookupLimits{}, Comparison::anyBrightness);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0].retardationNm, 1000.0);
        EXPECT_LT(found[0].distance, 1.0);
        EXPECT_LT(labFromSrgb(found[0].compared).l - labFromSrgb(photographed).l, 1.0);
        for (const RetardationMatch& match : found) {
            EXPECT_NE(match.retardationNm, 250.0) << "too dark to carry a hue";
        }
        if (share < 1.0) {
            const std::vector<RetardationMatch> plain = nearestRetardations(photographed, rows, 5);
            EXPECT_GT(plain[0].distance, 5.0) << "as they are, the darker colour is another";
        }
    }
    // Brought up to a brighter colour's luminance, a channel stops at full, as a sensor saturates.
    const std::optional<Vector3> clipped = atLuminance({0.9, 0.3, 0.1}, 0.9);
    ASSERT_TRUE(clipped.has_value());
    EXPECT_EQ((*clipped)[0], 1.0);
    EXPECT_FALSE(atLuminance({0.009, 0.009, 0.009}, 0.5).has_value());
    EXPECT_FALSE(carriesHue(Rgb8{0, 0, 0}));
    EXPECT_TRUE(carriesHue(Rgb8{30, 30, 30}));
}

}  // namespace
}  // namespace mavo

namespace mavo {
namespace {

// A grain off the diagonal passes a share a ≤ 1 of its light: the dimmed comparison finds its
// row for every a down to a third, never brightens a row, and answers a grey of the first order
// with the least retardation that fits, as a lower bound.
TEST(DimmedComparison, ARowDimmedIsFoundThereAndARowBrightenedIsNot) {
    const ComparedRows rows = rowsAsShown(computeChartRows(ColourMode::srgb, 10, 1));
    for (int row : {160, 212, 330, 560}) {  // first-order orange, red; second-order green, blue
        for (double share : {1.0, 0.7, 0.4}) {
            SCOPED_TRACE(testing::Message() << "row " << row << " at " << share);
            const Vector3 seen{rows.linear[row][0] * share, rows.linear[row][1] * share,
                               rows.linear[row][2] * share};
            const std::vector<double> dimmed =
                linearRowDistances(seen, rows, {}, Comparison::dimmed);
            const std::vector<int> nearest = nearestRows(dimmed, 1);
            ASSERT_FALSE(nearest.empty());
            EXPECT_LE(std::abs(nearest.front() - row), 2);
            // The row dimmed is the colour itself.
            EXPECT_NEAR(dimmed[row], 0.0, 1e-9);
        }
        // Brighter than the row: the row is compared as it is.
        const Vector3 brighter{std::min(1.0, rows.linear[row][0] * 1.3),
                               std::min(1.0, rows.linear[row][1] * 1.3),
                               std::min(1.0, rows.linear[row][2] * 1.3)};
        EXPECT_EQ(linearRowDistances(brighter, rows, {}, Comparison::dimmed)[row],
                  linearRowDistances(brighter, rows, {}, Comparison::asTheyAre)[row]);
    }
}

TEST(DimmedComparison, AFirstOrderGreyIsAnsweredWithTheLeastRetardationThatFits) {
    const ComparedRows rows = rowsAsShown(computeChartRows(ColourMode::srgb, 10, 1));
    // The grey of the first order at 200 nm, seen at half its light: a thinner grain on the
    // diagonal shows it as well as this one.
    const auto scaled = [](const Vector3& linear, double share) {
        return Vector3{linear[0] * share, linear[1] * share, linear[2] * share};
    };
    const Vector3 grey = scaled(rows.linear[80], 0.5);
    const std::vector<double> distance = linearRowDistances(grey, rows, {}, Comparison::dimmed);
    const std::vector<int> nearest = nearestRows(distance, 1);
    ASSERT_FALSE(nearest.empty());
    const LeastFit least = leastFittingRow(distance, rows, grey, nearest.front());
    EXPECT_TRUE(least.lowerBound);
    EXPECT_LE(least.row, nearest.front());
    EXPECT_LE(std::abs(least.row - 80), 2);  // its hue still tells the place
    EXPECT_GE(rows.luminance[least.row], luminanceOfLinearSrgb(grey));  // never brightened
    // A colour with a hue keeps its nearest row.
    const std::vector<double> red =
        linearRowDistances(rows.linear[212], rows, {}, Comparison::dimmed);
    const LeastFit redFit = leastFittingRow(red, rows, rows.linear[212], 212);
    EXPECT_EQ(redFit.row, 212);
    EXPECT_FALSE(redFit.lowerBound);
}

}  // namespace
}  // namespace mavo
