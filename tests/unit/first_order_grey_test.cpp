// A grey of the first order read by its brightness: which colours count as one, the row they are
// given, and what the answer keeps of the search.
#include <gtest/gtest.h>

#include <cmath>

#include "colorimetry/colour_difference.h"
#include "retardation/chart_rows.h"
#include "retardation/first_order_grey.h"
#include "retardation/interference_order.h"

namespace mavo {
namespace {

const ComparedRows& rendered() {
    static const ComparedRows rows = rowsAsRendered(computeChartRows(ColourMode::srgb, 1, 1));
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
    LookupLimits laterOrders;
    laterOrders.lowestOrder = 2;
    LookupLimits above100;
    above100.lowestNm = 100.0;
    const int firstOrderRow = white / 2;
    const struct {
        const char* name;
        Vector3 colour;
        int searched;
        LookupLimits limits;
        bool grey;
    } cases[] = {
        {"neutral", grey(luminance), highOrderRow(), {}, true},
        {"just below the chroma limit", tintedGrey(luminance, limit - 0.2), highOrderRow(), {},
         true},
        {"just above the chroma limit", tintedGrey(luminance, limit + 0.2), highOrderRow(), {},
         false},
        {"as bright as the white", grey(whiteLuminance), highOrderRow(), {}, true},
        {"brighter than the white", grey(whiteLuminance * 1.01), highOrderRow(), {}, false},
        {"found in the first order", grey(luminance), firstOrderRow, {}, false},
        {"no answer searched", grey(luminance), -1, {}, false},
        {"first order left out", grey(luminance), highOrderRow(), laterOrders, false},
        {"rows from 100 nm", grey(0.05), highOrderRow(), above100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = firstOrderGreyRow(c.searched, c.colour, rendered(), c.limits);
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
            firstOrderGreyAnswer(searched, rendered(), {}, grey(luminance));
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
        firstOrderGreyAnswer(searched, rendered(), {}, tintedGrey(0.3, 30.0));
    EXPECT_EQ(coloured.row, searched.row);
    EXPECT_EQ(coloured.flags, 0u);
}

}  // namespace
}  // namespace mavo
