// From a colour back to the retardations that show it: the chart rows nearest to it by ΔE*ab.
#pragma once

#include <string>
#include <vector>

#include "chart/chart_plan.h"  // the order spacing
#include "export/chart_rows.h"
#include "colorimetry/rgb8.h"

namespace mavo {

struct RetardationMatch {
    double retardationNm;
    int order;        // 1 for 0 to 551 nm, 2 for 551 to 1102 nm, ...
    double distance;  // ΔE*ab between the colour and the row's shown colour
    Rgb8 shown;
};

// The interference order of a retardation.
int interferenceOrder(double retardationNm);
// "1st", "2nd", "3rd", "4th", ...
std::string ordinal(int number);

// Distances are told to two decimals; two distances that read the same there are a tie.
constexpr int kDistanceDecimals = 2;

// Rows on either side within which a listed retardation is the nearest: 25 nm. Neighbouring rows
// of one band differ by little more than the rounding to 8 bits, and would otherwise fill the list
// with one place.
constexpr int kLookupNeighbourhoodRows = 10;

// The `count` retardations whose colours are nearest to `colour`, nearest first (equal distances
// by retardation). Each is the nearest row within kLookupNeighbourhoodRows on either side (the
// first of them where several share the distance), so the list names distinct places of the
// chart. After them comes every further candidate that ties with the last: equally near
// retardations, of whatever order, are all listed.
std::vector<RetardationMatch> nearestRetardations(const Rgb8& colour,
                                                  const std::vector<ChartRow>& rows, int count);

}  // namespace mavo
