// From a colour back to retardations: every row's own colour leads back to that row, ties are
// all listed, and the orders are named by the 551-nm marks of the chart.
#include <gtest/gtest.h>

#include "colorimetry/colour_difference.h"
#include "export/chart_rows.h"
#include "export/retardation_lookup.h"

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

}  // namespace
}  // namespace mavo
