// The lookup's answer as a value: its verdict, and the birefringence that each candidate gets
// from the section's thickness.
#include <gtest/gtest.h>

#include <cmath>

#include "retardation/lookup_answer.h"

namespace mavo {
namespace {

const std::vector<ChartRow>& srgbRows() {
    static const std::vector<ChartRow> rows = computeChartRows(ColourMode::srgb, 10, 1);
    return rows;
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
        {"a row's own colour", {ownColour, {}, Comparison::asTheyAre, {}}, LookupVerdict::alike, true},
        {"the same at any brightness", {ownColour, {}, Comparison::anyBrightness, {}},
         LookupVerdict::alike, true},
        {"a green no plate shows", {{0, 255, 0}, {}, Comparison::asTheyAre, {}},
         LookupVerdict::nothingAlike, true},
        {"rows too dark at any brightness", {ownColour, thinOnly, Comparison::anyBrightness, {}},
         LookupVerdict::nothingBrightEnough, false},
        {"dark rows compared as they are", {ownColour, thinOnly, Comparison::asTheyAre, {}},
         LookupVerdict::nothingAlike, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LookupAnswer answer = answerLookup(c.question, srgbRows());
        EXPECT_EQ(answer.verdict, c.verdict);
        EXPECT_EQ(!answer.candidates.empty(), c.candidates);
        for (const LookupCandidate& candidate : answer.candidates) {
            EXPECT_TRUE(c.question.limits.admits(candidate.match.retardationNm));
            EXPECT_FALSE(candidate.birefringence.has_value());
        }
    }
    const LookupAnswer own = answerLookup({ownColour, {}, Comparison::asTheyAre, {}}, srgbRows());
    EXPECT_EQ(own.candidates.front().match.distance, 0.0);
    EXPECT_GE(own.candidates.size(), static_cast<std::size_t>(kLookupCount));
}

// Birefringence = retardation / (1000 · thickness), for every candidate, also for a thickness far
// outside any section.
TEST(LookupAnswer, EachCandidateGetsItsBirefringence) {
    for (double thicknessUm : {30.0, 0.5, 10000.0, 1e-300}) {
        SCOPED_TRACE(thicknessUm);
        const LookupAnswer answer =
            answerLookup({{245, 230, 168}, {}, Comparison::asTheyAre, thicknessUm}, srgbRows());
        ASSERT_FALSE(answer.candidates.empty());
        for (const LookupCandidate& candidate : answer.candidates) {
            ASSERT_TRUE(candidate.birefringence.has_value());
            EXPECT_TRUE(std::isfinite(*candidate.birefringence) ||
                        candidate.match.retardationNm == 0.0);
            EXPECT_DOUBLE_EQ(*candidate.birefringence * 1000.0 * thicknessUm,
                             candidate.match.retardationNm);
        }
    }
    EXPECT_DOUBLE_EQ(birefringenceOf(270.0, 30.0), 0.009);
}

}  // namespace
}  // namespace mavo
