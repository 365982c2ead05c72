// Nearest chart rows to a colour.
#include "retardation/retardation_lookup.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "colorimetry/colour_difference.h"
#include "colorimetry/interference.h"
#include "colorimetry/srgb_space.h"
#include "retardation/exposure.h"

namespace mavo {

// Both limits must hold at once, each with its ends included. The order is worked out from the
// retardation, so a row inside the nanometre range is still refused when its order lies outside.
bool LookupLimits::admits(double retardationNm) const {
    const int order = interferenceOrder(retardationNm);
    return order >= lowestOrder && order <= highestOrder && retardationNm >= lowestNm &&
           retardationNm <= highestNm;
}

// Only the chart's own steps are tried, so limits that fall between two neighbouring steps admit
// nothing and give false.
bool anyRowWithin(const LookupLimits& limits) {
    for (int i = 0; i < kRetardationSteps; ++i) {
        if (limits.admits(retardationNm(i))) {
            return true;
        }
    }
    return false;
}

RetardationSpan spanWithin(const LookupLimits& limits) {
    // The starting values lie outside the chart at either end, so the first admitted row replaces
    // both, and a last still at -1 means none was admitted.
    int first = kRetardationSteps;
    int last = -1;
    for (int i = 0; i < kRetardationSteps; ++i) {
        if (limits.admits(retardationNm(i))) {
            first = std::min(first, i);
            last = i;
        }
    }
    // With no row admitted the span is the whole chart, not an empty one. The result alone does
    // not tell this case apart; anyRowWithin does.
    if (last < 0) {
        return {retardationNm(0), retardationNm(kRetardationSteps - 1)};
    }
    return {retardationNm(first), retardationNm(last)};
}

namespace {

// A row's linear colour dimmed to `luminance` when it is brighter; as it is otherwise.
Vector3 dimmedTo(const Vector3& linear, double rowLuminance, double luminance) {
    // This also keeps the division below sound: a black row against a black colour has 0 <= 0 and
    // returns here, before anything is divided by its luminance.
    if (rowLuminance <= luminance) {
        return linear;
    }
    // One factor for all three linear channels keeps their ratios and brings the luminance down to
    // the one asked. A row of luminance 0.5 against 0.2 gets the factor 0.4, so (0.6, 0.5, 0.3)
    // becomes (0.24, 0.2, 0.12).
    const double scale = luminance / rowLuminance;
    return {linear[0] * scale, linear[1] * scale, linear[2] * scale};
}

// The vectors are filled in step, so one index means the same chart row in each of them and in the
// distances later made from them. `linearOf` chooses which of a row's colours is compared.
template <class LinearOf>
ComparedRows comparedRows(const std::vector<ChartRow>& rows, LinearOf linearOf) {
    ComparedRows compared;
    for (const ChartRow& row : rows) {
        compared.retardationNm.push_back(row.retardationNm);
        compared.linear.push_back(linearOf(row));
        compared.lab.push_back(labFromLinearSrgb(compared.linear.back()));
        compared.luminance.push_back(luminanceOfLinearSrgb(compared.linear.back()));
    }
    // This has to follow the loop, since it searches the luminances and retardations just filled
    // in. It is -1 where the rows hold none of the first order.
    compared.firstOrderWhite = firstOrderWhiteRow(compared);
    return compared;
}

}  // namespace

Rgb8 eightBitSrgb(const Vector3& linear) {
    return {eightBitLevel(encodeSrgb(linear[0])), eightBitLevel(encodeSrgb(linear[1])),
            eightBitLevel(encodeSrgb(linear[2]))};
}

// The linear values are taken back from the 8-bit shown colour, so distances are measured to the
// rounded colour and not to a finer one behind it.
ComparedRows rowsAsShown(const std::vector<ChartRow>& rows) {
    return comparedRows(rows, [](const ChartRow& row) { return linearFromSrgb(row.shown); });
}

double rowDistance(const Lab& target, double colourLuminance, const ComparedRows& rows,
                   std::size_t row, const LookupLimits& limits, Comparison comparison) {
    // A row that takes no part is infinitely far: it is never listed, and never keeps a row
    // beside it from being the nearest of its neighbourhood.
    if (!limits.admits(rows.retardationNm[row])) {
        return std::numeric_limits<double>::infinity();
    }
    // A row no brighter than the colour needs no dimming, so its stored Lab serves and no
    // conversion is made.
    if (comparison == Comparison::asTheyAre ||
        (comparison == Comparison::dimmed && rows.luminance[row] <= colourLuminance)) {
        return deltaEab(target, rows.lab[row]);
    }
    if (comparison == Comparison::dimmed) {
        return deltaEab(target, labFromLinearSrgb(dimmedTo(rows.linear[row], rows.luminance[row],
                                                           colourLuminance)));
    }
    // A row that cannot be brought to the colour's luminance has no colour to compare, so it ends
    // up infinitely far, like a row outside the limits.
    if (const std::optional<Vector3> linear = atLuminance(rows.linear[row], colourLuminance)) {
        return deltaEab(target, labFromLinearSrgb(*linear));
    }
    return std::numeric_limits<double>::infinity();
}

std::vector<double> linearRowDistances(const Vector3& colourLinear, const ComparedRows& rows,
                                       const LookupLimits& limits, Comparison comparison) {
    // The colour's Lab and luminance are the same for every row, so they are worked out once,
    // before the loop.
    const Lab target = labFromLinearSrgb(colourLinear);
    const double colourLuminance = luminanceOfLinearSrgb(colourLinear);
    std::vector<double> distance(rows.linear.size());
    for (size_t i = 0; i < rows.linear.size(); ++i) {
        distance[i] = rowDistance(target, colourLuminance, rows, i, limits, comparison);
    }
    return distance;
}

RowDistances rowDistances(const Rgb8& colour, const std::vector<ChartRow>& rows,
                          const LookupLimits& limits, Comparison comparison) {
    const Vector3 colourLinear = linearFromSrgb(colour);
    const ComparedRows compared = rowsAsShown(rows);
    RowDistances result{linearRowDistances(colourLinear, compared, limits, comparison),
                        std::vector<Rgb8>(rows.size(), Rgb8{0, 0, 0})};
    const double colourLuminance = luminanceOfLinearSrgb(colourLinear);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows at infinity keep the black they were filled with. The skip is also what makes the
        // dereference under anyBrightness valid: a finite distance there means atLuminance gave a
        // value for these same arguments.
        if (!std::isfinite(result.distance[i])) {
            continue;
        }
        switch (comparison) {
            case Comparison::asTheyAre:
                result.compared[i] = rows[i].shown;
                break;
            case Comparison::dimmed:
                // The same test as in rowDistance, so the colour reported is the one the distance
                // was measured to. An undimmed row keeps its shown bytes without a trip through
                // linear values.
                result.compared[i] =
                    compared.luminance[i] <= colourLuminance
                        ? rows[i].shown
                        : eightBitSrgb(dimmedTo(compared.linear[i], compared.luminance[i],
                                                colourLuminance));
                break;
            case Comparison::anyBrightness:
                result.compared[i] =
                    eightBitSrgb(*atLuminance(compared.linear[i], colourLuminance));
                break;
        }
    }
    return result;
}

LeastFit leastFittingRow(const std::vector<double>& distance, const ComparedRows& rows,
                         const Vector3& colourLinear, int nearest) {
    // `nearest` must be a valid row, as its distance is read here. Rows outside the limits are
    // infinite and fail any finite bound, so the walks stop at the limits.
    return leastFittingRow([&](std::size_t row, double bound) { return distance[row] <= bound; },
                           distance[static_cast<std::size_t>(nearest)], rows, colourLinear,
                           nearest);
}

LeastFit leastFittingRow(const std::function<bool(std::size_t, double)>& atMost,
                         double nearestDistance, const ComparedRows& rows,
                         const Vector3& colourLinear, int nearest) {
    return leastFittingRow(atMost, nearestDistance, rows, colourLinear,
                           labFromLinearSrgb(colourLinear), nearest);
}

// Two walks start from the nearest row: one down to the least row that fits about as well, which
// is returned, and one up that only measures how far the colour stays ambiguous. Each stops at its
// first failing row, so the rows covered are contiguous.
LeastFit leastFittingRow(const std::function<bool(std::size_t, double)>& atMost,
                         double nearestDistance, const ComparedRows& rows,
                         const Vector3& colourLinear, const Lab& colour, int nearest) {
    const std::vector<double>& nm = rows.retardationNm;
    std::size_t low = static_cast<std::size_t>(nearest);
    // Only a nearly neutral colour whose nearest row is of the first order is treated; anything
    // else keeps its row and is no lower bound.
    if (interferenceOrder(nm[low]) != 1 || std::hypot(colour.a, colour.b) > kGreyChroma) {
        return {nearest, false};
    }
    const double fits = nearestDistance + kFittingDeltaE;
    const double colourLuminance = luminanceOfLinearSrgb(colourLinear);
    if (rows.luminance[low] > colourLuminance) {
        // The row below must fit and still be at least as bright as the colour. With rows of 0.29,
        // 0.36, 0.42 and 0.50 that all fit, a colour of 0.35 goes from 0.50 down to 0.36. Testing
        // low > 0 first keeps the unsigned index from wrapping.
        while (low > 0 && atMost(low - 1, fits) && rows.luminance[low - 1] >= colourLuminance) {
            --low;
        }
    }
    std::size_t high = static_cast<std::size_t>(nearest);
    const double nearlyFits = nearestDistance + kLowerBoundDeltaE;
    // This walk has its own allowance, starts again at the nearest row and does not leave the
    // first order.
    while (high + 1 < nm.size() && atMost(high + 1, nearlyFits) &&
           interferenceOrder(nm[high + 1]) == 1) {
        ++high;
    }
    // The answer is a lower bound if the row moved down at all, or if the stretch between the two
    // ends is wide enough by itself.
    return {static_cast<int>(low), static_cast<int>(low) < nearest ||
                                       nm[high] - nm[low] >= kLowerBoundSpanNm};
}

double greyChromaLimit(double lightness) {
    // The limit shrinks in a straight line with lightness: all of kGreyChroma at 100, half at 42
    // (58 / 116), and about 0.14 of it at 0.
    return kGreyChroma * (lightness + 16.0) / 116.0;
}

int firstOrderWhiteRow(const ComparedRows& rows) {
    // The brightest row of the first order: rows rounded to 8 bits wobble on the way up.
    int white = -1;
    for (std::size_t row = 0; row < rows.luminance.size(); ++row) {
        // The comparison is strict, so the first of equally bright rows is kept: 0.70, 0.74, 0.73,
        // 0.74 gives the second. Testing white < 0 first keeps -1 from being used as an index.
        if (interferenceOrder(rows.retardationNm[row]) == 1 &&
            (white < 0 || rows.luminance[row] > rows.luminance[white])) {
            white = static_cast<int>(row);
        }
    }
    return white;
}

int firstOrderGreyRow(int searchedRow, const Vector3& colourLinear, const ComparedRows& rows,
                      const LookupLimits& limits, ChartGreys greys) {
    return firstOrderGreyRow(searchedRow, colourLinear, labFromLinearSrgb(colourLinear), rows,
                             limits, greys);
}

int firstOrderGreyRow(int searchedRow, const Vector3& colourLinear, const Lab& colour,
                      const ComparedRows& rows, const LookupLimits& limits, ChartGreys greys) {
    // The test for a negative row comes first because the next one uses it as an index. Under
    // ChartGreys::cameras a row already found in the first order is left alone.
    if (searchedRow < 0 ||
        (greys == ChartGreys::cameras && interferenceOrder(rows.retardationNm[searchedRow]) == 1) ||
        std::hypot(colour.a, colour.b) > greyChromaLimit(colour.l)) {
        return -1;
    }
    const int white = rows.firstOrderWhite;
    const double luminance = luminanceOfLinearSrgb(colourLinear);
    int grey = 0;
    // Finds the first admitted row at least as bright as the colour. With luminances 0.1, 0.2,
    // 0.3, 0.4 and the white last, 0.25 stops at the third row, while 0.5 runs past the white and
    // gives -1. A white of -1 ends the loop at once.
    while (grey <= white && (rows.luminance[grey] < luminance ||
                             !limits.admits(rows.retardationNm[grey]))) {
        ++grey;
    }
    // Where the search found the first order, the brightness reads less or nothing.
    const bool firstOrder = interferenceOrder(rows.retardationNm[searchedRow]) == 1;
    // A first-order result gives way only to an earlier row: for a searched row 12, grey 9 is
    // returned, but 12 or 15 gives -1.
    return grey <= white && (!firstOrder || grey < searchedRow) ? grey : -1;
}

bool toldAlike(double first, double second) {
    const double scale = std::pow(10.0, kDistanceDecimals);
    return std::llround(first * scale) == std::llround(second * scale);
}

std::vector<int> nearestRows(const std::vector<double>& distance, int count) {
    std::vector<int> candidates;
    const int rowCount = static_cast<int>(distance.size());
    for (int i = 0; i < rowCount; ++i) {
        bool nearest = std::isfinite(distance[i]);
        const int from = std::max(0, i - kLookupNeighbourhoodRows);
        const int to = std::min(rowCount - 1, i + kLookupNeighbourhoodRows);
        // In 5, 3, 3, 4 the second row wins: the third has an equal before it, which must be
        // strictly farther. A row at infinity starts out false and skips the loop.
        for (int j = from; j <= to && nearest; ++j) {
            // Strictly nearer than the rows before, as near as those after: the first one wins.
            nearest = j < i ? distance[j] > distance[i] : distance[j] >= distance[i];
        }
        if (nearest) {
            candidates.push_back(i);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&distance](int a, int b) { return distance[a] < distance[b]; });
    size_t kept = std::min(candidates.size(), static_cast<size_t>(count));
    // Each further place is compared with the one just kept, so a run of ties can carry the list
    // past `count`. A count of zero stays empty.
    while (kept > 0 && kept < candidates.size() &&
           toldAlike(distance[candidates[kept]], distance[candidates[kept - 1]])) {
        ++kept;
    }
    candidates.resize(kept);
    return candidates;
}

std::vector<RetardationMatch> nearestRetardations(const Rgb8& colour,
                                                  const std::vector<ChartRow>& rows, int count,
                                                  const LookupLimits& limits,
                                                  Comparison comparison) {
    const RowDistances distances = rowDistances(colour, rows, limits, comparison);
    std::vector<int> nearest = nearestRows(distances.distance, count);
    bool lowerBound = false;
    if (comparison == Comparison::dimmed && !nearest.empty()) {
        const ComparedRows shown = rowsAsShown(rows);
        const LeastFit least = leastFittingRow(distances.distance, shown,
                                               linearFromSrgb(colour), nearest.front());
        lowerBound = least.lowerBound;
        // The least fitting row takes the nearest's place, and the places it stands for.
        nearest.erase(std::remove_if(nearest.begin() + 1, nearest.end(),
                                     [&](int row) {
                                         // The front is still the old nearest row here, since the
                                         // removal begins after it. It must be replaced only
                                         // afterwards, or places between the least row and the old
                                         // nearest would survive.
                                         return row >= least.row - kLookupNeighbourhoodRows &&
                                                row <= nearest.front();
                                     }),
                      nearest.end());
        nearest.front() = least.row;
        // A grey of the first order is read by its brightness: its row comes first, in place of
        // the places of the first order beside it.
        const int grey =
            firstOrderGreyRow(nearest.front(), linearFromSrgb(colour), shown, limits,
                              ChartGreys::eyes);
        if (grey >= 0) {
            lowerBound = true;
            // The front is included this time, so the least fitting row goes too if it lies near
            // the grey, and the insertion below cannot list the grey twice.
            nearest.erase(std::remove_if(nearest.begin(), nearest.end(),
                                         [&](int row) {
                                             return std::abs(row - grey) <=
                                                    kLookupNeighbourhoodRows;
                                         }),
                          nearest.end());
            nearest.insert(nearest.begin(), grey);
            // As many places as asked, and those that tie with the last.
            if (static_cast<int>(nearest.size()) > count &&
                !toldAlike(distances.distance[nearest[count]],
                           distances.distance[nearest[count - 1]])) {
                nearest.resize(static_cast<std::size_t>(count));
            }
        }
    }
    std::vector<RetardationMatch> matches;
    for (int i : nearest) {
        const ChartRow& row = rows[i];
        // Only the first match can carry the lower bound, as `matches` is empty only then. A grey
        // put first keeps its own colour distance, so the distances listed need not ascend.
        matches.push_back({row.retardationNm, interferenceOrder(row.retardationNm),
                           distances.distance[i], row.shown, distances.compared[i],
                           lowerBound && matches.empty()});
    }
    return matches;
}

}  // namespace mavo
