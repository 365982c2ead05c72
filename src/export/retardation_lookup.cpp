// Nearest chart rows to a colour.
#include "export/retardation_lookup.h"

#include <algorithm>
#include <cmath>

#include "colorimetry/colour_difference.h"

namespace mavo {

// Finds the chart rows nearest to a colour and puts retardations into orders and numbers into
// ordinals. nearestRetardations measures the distance of each row, keeps the local minima, sorts
// them and cuts the list without splitting a tie; interferenceOrder labels what it keeps. Orders
// count from 1, hence the added one: 600 nm at a spacing of 551 nm gives floor(1.09) + 1 = 2.
int interferenceOrder(double retardationNm) {
    return static_cast<int>(std::floor(retardationNm / kOrderSpacingNm)) + 1;
}

std::string ordinal(int number) {
    const int lastTwo = number % 100;
    const int last = number % 10;
    const char* suffix = "th";
    // The last two digits are tested first because 11, 12 and 13 take "th": 112 gives 112th, but
    // 102 gives 102nd.
    if (lastTwo < 11 || lastTwo > 13) {
        suffix = last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    }
    return std::to_string(number) + suffix;
}

std::vector<RetardationMatch> nearestRetardations(const Rgb8& colour,
                                                  const std::vector<ChartRow>& rows, int count) {
    const Lab target = labFromSrgb(colour);
    std::vector<double> distance;
    distance.reserve(rows.size());
    for (const ChartRow& row : rows) {
        distance.push_back(deltaEab(target, labFromSrgb(row.shown)));
    }
    std::vector<RetardationMatch> candidates;
    const int rowCount = static_cast<int>(rows.size());
    for (int i = 0; i < rowCount; ++i) {
        bool nearest = true;
        // The window is cut at both ends of the chart, so the first or last row can still qualify.
        const int from = std::max(0, i - kLookupNeighbourhoodRows);
        const int to = std::min(rowCount - 1, i + kLookupNeighbourhoodRows);
        for (int j = from; j <= to && nearest; ++j) {
            // Strictly nearer than the rows before, as near as those after: the first one wins.
            nearest = j < i ? distance[j] > distance[i] : distance[j] >= distance[i];
        }
        if (nearest) {
            const ChartRow& row = rows[i];
            candidates.push_back({row.retardationNm, interferenceOrder(row.retardationNm),
                                  distance[i], row.shown});
        }
    }
    // Stable, so equal distances stay in row order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const RetardationMatch& a, const RetardationMatch& b) {
                         return a.distance < b.distance;
                     });
    const double scale = std::pow(10.0, kDistanceDecimals);
    auto told = [scale](double d) { return std::llround(d * scale); };
    size_t kept = std::min(candidates.size(), static_cast<size_t>(count));
    // Distances are compared as whole hundredths: with count 2, the distances 0.50, 1.231, 1.234
    // and 1.30 keep three. The test for kept > 0 guards the index kept - 1 when nothing is kept.
    while (kept > 0 && kept < candidates.size() &&
           told(candidates[kept].distance) == told(candidates[kept - 1].distance)) {
        ++kept;
    }
    candidates.resize(kept);
    return candidates;
}

}  // namespace mavo
