// The lookup's answer as a value: its verdict, the birefringence or thickness that each candidate
// gets, and the pair lookup that settles the order and the sense of the plate.
#include <gtest/gtest.h>

#include <cmath>

#include "retardation/lookup_answer.h"

namespace mavo {
namespace {

const std::vector<ChartRow>& srgbRows() {
    static const std::vector<ChartRow> rows = computeChartRows(ColourMode::srgb, 1, 1);
    return rows;
}

LookupQuestion ask(const Rgb8& colour, const LookupLimits& limits = {},
                   Comparison comparison = Comparison::asTheyAre) {
    LookupQuestion question;
    question.colour = colour;
    question.limits = limits;
    question.comparison = comparison;
    return question;
}

TEST(LookupAnswer, VerdictOfEachKind) {
    const Rgb8 ownColour = srgbRows()[140].shown;  // 350 nm
    LookupLimits thinOnly;
    thinOnly.highestNm = 10.0;  // only near-black rows, too dark to carry a hue
    const struct {
        const char* name;
        LookupQuestion question;
        LookupVerdict verdict;
        bool candidates;
    } cases[] = {
        {"a row's own colour", ask(ownColour), LookupVerdict::alike, true},
        {"the same at any brightness", ask(ownColour, {}, Comparison::anyBrightness),
         LookupVerdict::alike, true},
        {"a green no plate shows", ask({0, 255, 0}), LookupVerdict::nothingAlike, true},
        {"rows too dark at any brightness", ask(ownColour, thinOnly, Comparison::anyBrightness),
         LookupVerdict::nothingBrightEnough, false},
        {"dark rows compared as they are", ask(ownColour, thinOnly), LookupVerdict::nothingAlike,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LookupAnswer answer = answerLookup(c.question, srgbRows());
        EXPECT_EQ(answer.verdict, c.verdict);
        EXPECT_EQ(!answer.candidates.empty(), c.candidates);
        for (const LookupCandidate& candidate : answer.candidates) {
            EXPECT_TRUE(c.question.limits.admits(candidate.match.retardationNm));
            EXPECT_FALSE(candidate.birefringence.has_value());
            EXPECT_FALSE(candidate.thicknessUm.has_value());
            EXPECT_FALSE(candidate.withPlate.has_value());
        }
    }
    const LookupAnswer own = answerLookup(ask(ownColour), srgbRows());
    EXPECT_EQ(own.candidates.front().match.distance, 0.0);
    EXPECT_GE(own.candidates.size(), static_cast<std::size_t>(kLookupCount));
}

// Birefringence = retardation / (1000 · thickness) and thickness = retardation / (1000 · Δn), for
// every candidate, also far outside any section.
TEST(LookupAnswer, EachCandidateGetsItsBirefringenceOrThickness) {
    for (double given : {30.0, 0.5, 10000.0, 1e-300}) {
        SCOPED_TRACE(given);
        LookupQuestion question = ask({245, 230, 168});
        question.thicknessUm = given;
        question.birefringence = given / 1000.0;
        const LookupAnswer answer = answerLookup(question, srgbRows());
        ASSERT_FALSE(answer.candidates.empty());
        for (const LookupCandidate& candidate : answer.candidates) {
            ASSERT_TRUE(candidate.birefringence.has_value());
            ASSERT_TRUE(candidate.thicknessUm.has_value());
            EXPECT_DOUBLE_EQ(*candidate.birefringence * 1000.0 * given, candidate.match.retardationNm);
            EXPECT_DOUBLE_EQ(*candidate.thicknessUm * given, candidate.match.retardationNm);
        }
    }
    EXPECT_DOUBLE_EQ(birefringenceOf(270.0, 30.0), 0.009);
    EXPECT_NEAR(thicknessOf(273.0, 0.0091), 30.0, 1e-12);
}

// A second-order colour that a third-order row also shows: alone it is ambiguous, with the
// λ-plate in it is not. Both senses, both signs of the plate.
TEST(LookupAnswer, ThePairWithTheLambdaPlateSettlesOrderAndSense) {
    // The second-order row whose colour a third-order row matches most closely.
    int ambiguous = -1;
    double closest = 1e9;
    for (int i = 230; i < 430; ++i) {  // 575 to 1075 nm
        LookupLimits third;
        third.lowestOrder = third.highestOrder = 3;
        const double d = nearestRetardations(srgbRows()[i].shown, srgbRows(), 1, third)[0].distance;
        if (d < closest) {
            closest = d;
            ambiguous = i;
        }
    }
    ASSERT_LT(closest, 10.0) << "a second-order colour that the third order shows too";
    const Rgb8 plain = srgbRows()[ambiguous].shown;
    for (double plateNm : {530.0, -530.0}) {
        Optics optics;
        optics.microscope.plateNm = plateNm;
        const PlateCharts plate = plateCharts(ColourMode::srgb, 1, 1, optics);
        for (PlateSense sense : {PlateSense::addition, PlateSense::subtraction}) {
            SCOPED_TRACE(testing::Message() << plateNm << " nm, row " << ambiguous << ", "
                                            << (sense == PlateSense::addition ? "add" : "sub"));
            LookupQuestion question = ask(plain);
            const std::vector<ChartRow>& seen =
                sense == PlateSense::addition ? plate.adding : plate.subtracting;
            question.colourWithPlate = seen[ambiguous].shown;
            const LookupAnswer answer = answerLookup(question, srgbRows(), &plate);
            ASSERT_FALSE(answer.candidates.empty());
            const LookupCandidate& best = answer.candidates.front();
            EXPECT_EQ(best.match.order, 2);
            EXPECT_NEAR(best.match.retardationNm, 2.5 * ambiguous, 2.5);
            ASSERT_TRUE(best.withPlate.has_value());
            EXPECT_EQ(best.withPlate->sense, sense);
            EXPECT_EQ(answer.verdict, LookupVerdict::alike);
            // Alone, the plain colour puts a third-order row within reach of the second-order one.
            const LookupAnswer alone = answerLookup(ask(plain), srgbRows());
            bool thirdListed = false;
            for (const LookupCandidate& other : alone.candidates) {
                thirdListed = thirdListed || other.match.order == 3;
            }
            EXPECT_TRUE(thirdListed);
        }
        // Whatever the plate's sign, the adding chart at 400 nm shows the plain chart's colour at
        // 400 + 530 nm, the subtracting one that at 530 - 400 nm.
        const int row = 160;
        EXPECT_LT(std::abs(plate.adding[row].xyz.y - srgbRows()[row + 212].xyz.y), 1e-4);
        EXPECT_LT(std::abs(plate.subtracting[row].xyz.y - srgbRows()[212 - row].xyz.y), 1e-4);
    }
}

}  // namespace
}  // namespace mavo
