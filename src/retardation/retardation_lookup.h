// From a colour back to the retardations that show it: the chart rows nearest to it by ΔE*ab,
// within limits of order and retardation, compared as they are or at the colour's brightness.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "colorimetry/colour_difference.h"
#include "colorimetry/rgb8.h"
#include "colorimetry/vector3.h"
#include "retardation/chart_rows.h"
#include "retardation/interference_order.h"

namespace mavo {

struct RetardationMatch {
    double retardationNm;
    int order;        // 1 for 0 to 551 nm, 2 for 551 to 1102 nm, ...
    double distance;  // ΔE*ab between the colour and the row's colour as compared
    Rgb8 shown;       // the row's colour
    Rgb8 compared;    // the row's colour as compared: itself, or brought to the colour's luminance
    bool lowerBound = false;  // a dimmed first-order grey: the least retardation that fits
};

// The retardations a lookup may answer: orders by interferenceOrder, and a span in nm, both
// including their ends.
struct LookupLimits {
    int lowestOrder = 1;
    int highestOrder = std::numeric_limits<int>::max();
    double lowestNm = 0.0;
    double highestNm = std::numeric_limits<double>::infinity();

    bool admits(double retardationNm) const;
};

// Whether any row of the chart lies within the limits.
bool anyRowWithin(const LookupLimits& limits);

// The least and the greatest retardation of the chart's rows within the limits, as --orders and
// --range leave them: the span a map's false colours and legend cover. The whole chart when no
// row is within.
struct RetardationSpan {
    double lowestNm;
    double highestNm;
};
RetardationSpan spanWithin(const LookupLimits& limits);

enum class Comparison {
    asTheyAre,      // the colour against each row's colour
    dimmed,         // against each row's colour as it is or dimmed to the colour's luminance,
                    // never brightened: a grain off the diagonal passes the share sin²2τ ≤ 1 of
                    // the light it passes there
    anyBrightness   // against each row's colour brought to the colour's luminance, as another
                    // exposure of the same light; rows too dark to carry a hue are left out
};

// Distances are told to two decimals; two distances that read the same there are a tie.
constexpr int kDistanceDecimals = 2;

// Farther than this ΔE*ab (some ten just-noticeable differences), a row's colour is not one a
// person would take for the colour looked up.
constexpr double kLikeColourDistance = 10.0;

// Rows on either side within which a listed retardation is the nearest: 25 nm. Neighbouring rows
// of one band differ by little more than the rounding to 8 bits, and would otherwise fill the list
// with one place.
constexpr int kLookupNeighbourhoodRows = 10;

// Linear sRGB light (1 at full scale) encoded to 8 bits; light above full scale is full scale.
Rgb8 eightBitSrgb(const Vector3& linear);

// The `count` retardations whose colours are nearest to `colour`, nearest first (equal distances
// by retardation), among the rows within `limits` (and, at any brightness, bright enough). In a
// dimmed comparison the first is the least retardation that fits as well (leastFittingRow). Each is
// the nearest such row within kLookupNeighbourhoodRows on either side (the first of them where
// several share the distance), so the list names distinct places of the chart. After them comes
// every further candidate that ties with the last: equally near retardations, of whatever order,
// are all listed.
std::vector<RetardationMatch> nearestRetardations(const Rgb8& colour,
                                                  const std::vector<ChartRow>& rows, int count,
                                                  const LookupLimits& limits = {},
                                                  Comparison comparison = Comparison::asTheyAre);

// How far each row's colour is from `colour` as the comparison sees it, and the row's colour as
// compared; rows outside the limits, or too dark at any brightness, are infinitely far.
struct RowDistances {
    std::vector<double> distance;
    std::vector<Rgb8> compared;
};
RowDistances rowDistances(const Rgb8& colour, const std::vector<ChartRow>& rows,
                          const LookupLimits& limits, Comparison comparison);

// A chart's rows as the colours a comparison takes: each row's linear sRGB (0..1), its CIELAB and
// its luminance; and the first order's white (firstOrderWhiteRow, -1 for none), which every grey a
// map answers asks for.
struct ComparedRows {
    std::vector<double> retardationNm;
    std::vector<Vector3> linear;
    std::vector<Lab> lab;
    std::vector<double> luminance;
    int firstOrderWhite = -1;
};

// The rows' 8-bit colours decoded to linear light: in the srgb mode the share of the illuminant's
// light that reaches the eye, white (1, 1, 1) after the Bradford adaptation, which is what a
// photograph divided by its open field measures. Every comparison takes these, a colour typed,
// picked from the chart on a screen or read from a pixel's key of 8 bits a channel alike, so that
// a pixel answers as lookup answers its colour and a row's own colour finds it at distance 0.
ComparedRows rowsAsShown(const std::vector<ChartRow>& rows);

// How far each row is from a colour given in linear sRGB; rows outside the limits, or too dark at
// any brightness, are infinitely far.
std::vector<double> linearRowDistances(const Vector3& colourLinear, const ComparedRows& rows,
                                       const LookupLimits& limits, Comparison comparison);
// One row's distance of those, from a colour of CIELAB `target` and luminance `colourLuminance`.
double rowDistance(const Lab& target, double colourLuminance, const ComparedRows& rows,
                   std::size_t row, const LookupLimits& limits, Comparison comparison);

// The rows that are each the nearest within kLookupNeighbourhoodRows on either side (the first
// where several share the distance), nearest first and equal distances by row; the first `count`
// and every further one that ties with the last, told to kDistanceDecimals.
std::vector<int> nearestRows(const std::vector<double>& distance, int count);

// A dimmed comparison cannot tell a grey of the first order dimmed from a thinner grain's grey on
// the diagonal: rows within this ΔE*ab of the nearest (half a just-noticeable difference), next
// to it in the first order, fit as well. A wider reach would take a dim grain whose hue tells its
// place for a thinner one.
constexpr double kFittingDeltaE = 0.5;
// Rows within this ΔE*ab of the nearest that reach kLowerBoundSpanNm or more above the answer make
// it a lower bound: a dimmer, thicker grain shows nearly the same grey.
constexpr double kLowerBoundDeltaE = 3.0;
constexpr double kLowerBoundSpanNm = 25.0;

// A colour of at most this chroma (C*ab) is a grey: its hue tells little of its retardation.
constexpr double kGreyChroma = 12.0;

// The least retardation that fits as well as the nearest row `nearest` of a dimmed comparison of
// `colourLinear`. For a grey whose nearest row lies in the first order and had to be dimmed, it
// is the lowest row of the run around it within kFittingDeltaE of its distance that is still at
// least as bright as the colour: the grain on the diagonal. Otherwise `nearest` itself.
// `lowerBound` (greys of the first order): the answer lies below the nearest, or the rows within
// kLowerBoundDeltaE of the nearest reach kLowerBoundSpanNm or more above it, so a grain off the
// diagonal may be thicker.
struct LeastFit {
    int row;
    bool lowerBound;
};
LeastFit leastFittingRow(const std::vector<double>& distance, const ComparedRows& rows,
                         const Vector3& colourLinear, int nearest);
// The same where the distances are known as a search knows them: `atMost(row, bound)` tells
// whether a row's distance is at most `bound`; `nearestDistance` is the distance of `nearest`.
LeastFit leastFittingRow(const std::function<bool(std::size_t, double)>& atMost,
                         double nearestDistance, const ComparedRows& rows,
                         const Vector3& colourLinear, int nearest);
// The same where the colour's CIELAB (labFromLinearSrgb of colourLinear) is known already.
LeastFit leastFittingRow(const std::function<bool(std::size_t, double)>& atMost,
                         double nearestDistance, const ComparedRows& rows,
                         const Vector3& colourLinear, const Lab& colourLab, int nearest);

// A grey of the first order read by its brightness. In a dimmed comparison a near-neutral grey
// fits a dimmed white of a high order better than the grain on the diagonal whose grey a rendering
// tints (the eye-adapted first-order greys are bluish), so every grey would read alike. A camera's
// balance and compression bring those greys to neutral: such a grey is the least retardation
// whose row is at least as bright as it, the grain on the diagonal. Rows are only ever dimmed,
// never brightened, so no thinner grain can show it; a brighter grey reads higher by construction.
//
// Such a grey is near neutral: C*ab at most kGreyChroma at L* 100, and in
// proportion to L* + 16 below (dimming a colour scales L* + 16 and C*ab alike, so a dimmed grain
// of a clear hue stays as far from neutral as on the diagonal).
double greyChromaLimit(double lightness);

// The first order's white: its brightest row.
int firstOrderWhiteRow(const ComparedRows& rows);

// Whose greys the chart's first-order rows show: an eye's, which sees them bluish where a
// camera's balance leaves them neutral, or the camera's own, computed through its channels.
enum class ChartGreys { eyes, cameras };

// Where a dimmed comparison of `colourLinear` found `searchedRow` and the colour is a grey
// (greyChromaLimit) no brighter than the first order's white: the least row within `limits` at
// least as bright as the colour, up to that white, where the search found a higher order or a
// greater row of the first. -1 otherwise, and where a camera's chart found the first order: its
// greys are the photograph's, and their hue has told the place.
int firstOrderGreyRow(int searchedRow, const Vector3& colourLinear, const ComparedRows& rows,
                      const LookupLimits& limits, ChartGreys greys);
// The same where the colour's CIELAB is known already.
int firstOrderGreyRow(int searchedRow, const Vector3& colourLinear, const Lab& colourLab,
                      const ComparedRows& rows, const LookupLimits& limits, ChartGreys greys);

// Whether two distances read the same when told to kDistanceDecimals.
bool toldAlike(double first, double second);

}  // namespace mavo
