// A grey of the first order read by its brightness: which colours count as one, the row they are
// given, what the answer keeps of the search, and how a profile's fit weighs such a grey.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "colorimetry/colour_difference.h"
#include "retardation/chart_rows.h"
#include "retardation/first_order_grey.h"
#include "retardation/interference_order.h"
#include "retardation/profile_costs.h"

namespace mavo {
namespace {

const ComparedRows& rendered() {
    static const ComparedRows rows = rowsAsShown(computeChartRows(ColourMode::srgb, 1, 1));
    return rows;
}

// A row of the fourth order's white, as a dimmed comparison of a neutral grey finds it.
int highOrderRow() {
    const int row = static_cast<int>(std::lround(1975.0 / kRetardationStepNm));
    EXPECT_EQ(interferenceOrder(rendered().retardationNm[row]), 4);
    return row;
}

Vector3 grey(double luminance) { return {luminance, luminance, luminance}; }

double chromaOf(const Vector3& linear) {
    const Lab lab = labFromLinearSrgb(linear);
    return std::hypot(lab.a, lab.b);
}

// A grey of luminance about `luminance` tinted towards blue until its chroma is `chroma`.
Vector3 tintedGrey(double luminance, double chroma) {
    const auto tinted = [&](double t) {
        return Vector3{luminance * (1.0 - t), luminance * (1.0 - t), luminance * (1.0 + 2.0 * t)};
    };
    double low = 0.0;
    double high = 0.5;
    for (int i = 0; i < 60; ++i) {
        const double middle = (low + high) / 2.0;
        (chromaOf(tinted(middle)) < chroma ? low : high) = middle;
    }
    return tinted(low);
}

// The least row at least as bright as `luminance`, counted the straightforward way.
int leastAsBright(double luminance) {
    int row = 0;
    while (rendered().luminance[row] < luminance) {
        ++row;
    }
    return row;
}

TEST(FirstOrderGrey, TheFirstOrdersWhiteIsItsBrightestRow) {
    const int white = firstOrderWhiteRow(rendered());
    EXPECT_EQ(interferenceOrder(rendered().retardationNm[white]), 1);
    EXPECT_GT(rendered().retardationNm[white], 200.0);
    for (int row = 0; row < white; ++row) {
        EXPECT_LE(rendered().luminance[row], rendered().luminance[white]) << row;
    }
}

// At the edges of the rule: the chroma limit, the first order's white, the order the search
// found, and limits of order or retardation.
TEST(FirstOrderGrey, OnlyANearNeutralGreyNoBrighterThanTheWhiteIsReadByBrightness) {
    const int white = firstOrderWhiteRow(rendered());
    const double whiteLuminance = rendered().luminance[white];
    const double luminance = 0.3;
    const double limit = greyChromaLimit(labFromLinearSrgb(grey(luminance)).l);
    // Dark, the limit is a third of it: a dimmed grain keeps its hue's share of its lightness.
    const double darkLimit = greyChromaLimit(labFromLinearSrgb(grey(0.02)).l);
    EXPECT_LT(darkLimit, kGreyChroma / 3.0);
    LookupLimits laterOrders;
    laterOrders.lowestOrder = 2;
    LookupLimits above100;
    above100.lowestNm = 100.0;
    const int firstOrderRow = white;
    const int thinner = leastAsBright(luminance) - 4;  // a row of the first order dimmer than it
    const struct {
        const char* name;
        Vector3 colour;
        int searched;
        LookupLimits limits;
        ChartGreys greys;
        bool grey;
    } cases[] = {
        {"neutral", grey(luminance), highOrderRow(), {}, ChartGreys::eyes, true},
        {"a camera's chart", grey(luminance), highOrderRow(), {}, ChartGreys::cameras, true},
        {"just below the chroma limit",
         tintedGrey(luminance, limit - 0.2),
         highOrderRow(),
         {},
         ChartGreys::eyes,
         true},
        {"just above the chroma limit",
         tintedGrey(luminance, limit + 0.2),
         highOrderRow(),
         {},
         ChartGreys::eyes,
         false},
        {"dark, just above its lower limit",
         tintedGrey(0.02, darkLimit + 0.2),
         highOrderRow(),
         {},
         ChartGreys::eyes,
         false},
        {"as bright as the white",
         grey(whiteLuminance),
         highOrderRow(),
         {},
         ChartGreys::eyes,
         true},
        {"brighter than the white",
         grey(whiteLuminance * 1.01),
         highOrderRow(),
         {},
         ChartGreys::eyes,
         false},
        {"found in the first order", grey(luminance), firstOrderRow, {}, ChartGreys::eyes, true},
        {"found in the first order of a camera's chart",
         grey(luminance),
         firstOrderRow,
         {},
         ChartGreys::cameras,
         false},
        {"found thinner in the first order", grey(luminance), thinner, {}, ChartGreys::eyes, false},
        {"no answer searched", grey(luminance), -1, {}, ChartGreys::eyes, false},
        {"first order left out", grey(luminance), highOrderRow(), laterOrders, ChartGreys::eyes,
         false},
        {"rows from 100 nm", grey(0.05), highOrderRow(), above100, ChartGreys::eyes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = firstOrderGreyRow(c.searched, c.colour, rendered(), c.limits, c.greys);
        if (!c.grey) {
            EXPECT_EQ(row, -1);
            continue;
        }
        ASSERT_GE(row, 0);
        const double colourLuminance = luminanceOfLinearSrgb(c.colour);
        const int least = leastAsBright(colourLuminance);
        EXPECT_EQ(row, c.limits.admits(rendered().retardationNm[least])
                           ? least
                           : static_cast<int>(std::lround(c.limits.lowestNm / kRetardationStepNm)));
        EXPECT_GE(rendered().luminance[row], colourLuminance);
        EXPECT_LE(row, white);
    }
}

// The grey's row comes first, flagged lower-bound, with the searched white of a high order as
// the other candidate; brighter greys read higher, and the rule leaves other answers alone.
TEST(FirstOrderGrey, TheAnswerIsTheGreysRowWithTheSearchedWhiteAsTheOther) {
    PixelAnswer searched;
    searched.row = highOrderRow();
    searched.distance = 0.4f;
    searched.otherRow = 100;
    searched.otherDistance = 2.0f;
    int previous = -1;
    for (double luminance = 0.02; luminance < 0.7; luminance += 0.04) {
        SCOPED_TRACE(luminance);
        const PixelAnswer answer =
            firstOrderGreyAnswer(searched, rendered(), {}, ChartGreys::eyes, grey(luminance));
        EXPECT_EQ(answer.row, leastAsBright(luminance));
        EXPECT_GT(answer.row, previous);
        previous = answer.row;
        EXPECT_EQ(answer.otherRow, searched.row);
        EXPECT_EQ(answer.otherDistance, searched.distance);
        EXPECT_EQ(answer.flags, unsigned{kLowerBoundPixel | kAmbiguousPixel});
        EXPECT_FLOAT_EQ(answer.distance,
                        static_cast<float>(linearRowDistances(grey(luminance), rendered(), {},
                                                              Comparison::dimmed)[answer.row]));
    }
    const PixelAnswer coloured =
        firstOrderGreyAnswer(searched, rendered(), {}, ChartGreys::eyes, tintedGrey(0.3, 30.0));
    EXPECT_EQ(coloured.row, searched.row);
    EXPECT_EQ(coloured.flags, 0u);
    // A grey the search found in the first order keeps the other order the search found.
    PixelAnswer firstOrder = searched;
    firstOrder.row = firstOrderWhiteRow(rendered());
    const PixelAnswer kept =
        firstOrderGreyAnswer(firstOrder, rendered(), {}, ChartGreys::eyes, grey(0.3));
    EXPECT_EQ(kept.row, leastAsBright(0.3));
    EXPECT_EQ(kept.otherRow, searched.otherRow);
    EXPECT_EQ(kept.otherDistance, searched.otherDistance);
    EXPECT_EQ(kept.flags, unsigned{kLowerBoundPixel});
    const PixelAnswer camera =
        firstOrderGreyAnswer(firstOrder, rendered(), {}, ChartGreys::cameras, grey(0.3));
    EXPECT_EQ(camera.row, firstOrder.row);
}

// A profile's fit finds a grey the map reads by its brightness least costly at the map's row;
// the rows past the first order's white cost their distance and kDisplacedRowCost more, and tell
// their distance as the misfit. Other colours, and other comparisons, cost their distances.
TEST(FirstOrderGrey, AProfileWeighsAGreyLeastAtTheRowMapReadsItAt) {
    const int white = firstOrderWhiteRow(rendered());
    const struct {
        const char* name;
        Vector3 colour;
        Comparison comparison;
        bool byBrightness;
    } cases[] = {
        {"a dark grey", grey(0.05), Comparison::dimmed, true},
        {"a grey", grey(0.3), Comparison::dimmed, true},
        {"a bright grey", grey(0.6), Comparison::dimmed, true},
        {"a colour", tintedGrey(0.3, 30.0), Comparison::dimmed, false},
        {"compared as it is", grey(0.3), Comparison::asTheyAre, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapQuestion question;
        question.comparison = c.comparison;
        const std::vector<double> plain =
            linearRowDistances(c.colour, rendered(), question.limits, c.comparison);
        const ProfileCosts weigh(rendered(), question);
        const SampleCosts costs = weigh.of(c.colour);
        if (!c.byBrightness) {
            EXPECT_EQ(costs.greyRow, -1);
            EXPECT_EQ(costs.perRow, plain);
            continue;
        }
        const PixelAnswer mapped = firstOrderGreyAnswer(
            dimmedAnswerOfDistances(plain, rendered(), c.colour, question.marginDeltaE), rendered(),
            question.limits, question.greys, c.colour);
        EXPECT_EQ(costs.greyRow, mapped.row);
        EXPECT_EQ(mapped.row, leastAsBright(c.colour[1]));
        const auto least = std::min_element(costs.perRow.begin(), costs.perRow.end());
        EXPECT_EQ(least - costs.perRow.begin(), mapped.row);
        EXPECT_EQ(*least, 0.0);
        for (int row = white + 1; row < static_cast<int>(plain.size()); ++row) {
            EXPECT_DOUBLE_EQ(costs.perRow[row], plain[row] + kDisplacedRowCost) << row;
            EXPECT_NEAR(weigh.misfit(costs.perRow[row], costs.greyRow, row), plain[row], 1e-9);
        }
        EXPECT_EQ(weigh.misfit(costs.perRow[mapped.row], costs.greyRow, mapped.row), 0.0);
    }
}

}  // namespace
}  // namespace mavo
