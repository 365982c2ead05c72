// The answer to "which retardations show this colour?": the nearest places of the chart, each
// with its birefringence when the section's thickness is known (or its thickness when the
// mineral's birefringence is), and the verdict on the whole. A grain seen twice, without and with
// an accessory plate, is matched as a pair, in both of the orientations its slow direction may
// have against the plate's.
#pragma once

#include <functional>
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
    std::optional<double> thicknessUm;    // gives each candidate its birefringence
    std::optional<double> birefringence;  // gives each candidate its thickness
    std::optional<Rgb8> colourWithPlate;  // the same grain with the plate in: a pair lookup
};

enum class LookupVerdict {
    alike,               // the nearest is a colour a person would take for this one
    nothingAlike,        // even the nearest is farther than kLikeColourDistance
    nothingBrightEnough  // at any brightness, no row within the limits carries a hue
};

// How the plate meets the grain: its slow direction parallel to the grain's (the retardations
// add) or across it (the plate's is subtracted).
enum class PlateSense { addition, subtraction };

// A pair candidate's second half: the grain with the plate in.
struct WithPlate {
    PlateSense sense;
    double slowDeg;   // the grain's slow direction that gives this sense, 0..180° from the polariser
    double distance;  // ΔE*ab between the colour with the plate and this chart's row
    Rgb8 shown;       // that row's colour
};

struct LookupCandidate {
    RetardationMatch match;               // the grain without the plate
    std::optional<double> birefringence;  // retardation / (1000 · thickness), with a thickness
    std::optional<double> thicknessUm;    // retardation / (1000 · birefringence), with one
    std::optional<WithPlate> withPlate;   // pair lookups
};

struct LookupAnswer {
    std::vector<LookupCandidate> candidates;  // nearest first
    LookupVerdict verdict = LookupVerdict::alike;
};

// The charts a pair lookup compares the colour with the plate against, one per sense.
struct PlateCharts {
    std::vector<ChartRow> adding;
    std::vector<ChartRow> subtracting;
    double addingSlowDeg = 45.0;        // the grain's slow direction in each
    double subtractingSlowDeg = 135.0;
};

// Both charts for the plate of `optics` (its plate must not be 0): as given, and with the grain
// turned a quarter turn, each put where its sense says.
PlateCharts plateCharts(ColourMode mode, const Illuminant& illuminant, int observerCode,
                        const Optics& optics);
// The same with the rows that `rowsOf` computes for an optics (a camera's, say).
using RowsOfOptics = std::function<std::vector<ChartRow>(const Optics&)>;
PlateCharts plateCharts(const RowsOfOptics& rowsOf, const Optics& optics);

// A pair's distance per row: the root of the sum of the squared distances without and with the
// plate.
std::vector<double> combinedDistances(const std::vector<double>& plain,
                                      const std::vector<double>& withPlate);

// Birefringence = retardation / (1000 · thickness in µm), and the thickness the other way.
double birefringenceOf(double retardationNm, double thicknessUm);
double thicknessOf(double retardationNm, double birefringence);

// `rows` is the chart without the plate; a pair lookup (colourWithPlate) needs `plate` too.
// For a pair, the rank is the root of the sum of both squared distances, and its verdict looks
// at the larger of the two.
LookupAnswer answerLookup(const LookupQuestion& question, const std::vector<ChartRow>& rows,
                          const PlateCharts* plate = nullptr);

}  // namespace mavo
