// The answer to "which retardations show this colour?": the nearest places of the chart, each
// with its birefringence when the section's thickness is known, and the verdict on the whole.
#pragma once

#include <optional>
#include <vector>

#include "colorimetry/rgb8.h"
#include "retardation/chart_rows.h"
#include "retardation/retardation_lookup.h"

namespace mavo {

// How many retardations a lookup lists (and those that tie with the last).
constexpr int kLookupCount = 5;

struct LookupQuestion {
    Rgb8 colour{0, 0, 0};
    LookupLimits limits;
    Comparison comparison = Comparison::asTheyAre;
    std::optional<double> thicknessUm;  // gives each candidate its birefringence
};

enum class LookupVerdict {
    alike,               // the nearest is a colour a person would take for this one
    nothingAlike,        // even the nearest is farther than kLikeColourDistance
    nothingBrightEnough  // at any brightness, no row within the limits carries a hue
};

struct LookupCandidate {
    RetardationMatch match;
    std::optional<double> birefringence;  // retardation / (1000 · thickness), with a thickness
};

struct LookupAnswer {
    std::vector<LookupCandidate> candidates;  // nearest first
    LookupVerdict verdict;
};

// Birefringence = retardation / (1000 · thickness in µm).
double birefringenceOf(double retardationNm, double thicknessUm);

LookupAnswer answerLookup(const LookupQuestion& question, const std::vector<ChartRow>& rows);

}  // namespace mavo
