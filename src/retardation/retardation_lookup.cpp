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

bool LookupLimits::admits(double retardationNm) const {
    const int order = interferenceOrder(retardationNm);
    return order >= lowestOrder && order <= highestOrder && retardationNm >= lowestNm &&
           retardationNm <= highestNm;
}

bool anyRowWithin(const LookupLimits& limits) {
    for (int i = 0; i < kRetardationSteps; ++i) {
        if (limits.admits(retardationNm(i))) {
            return true;
        }
    }
    return false;
}

RetardationSpan spanWithin(const LookupLimits& limits) {
    int first = kRetardationSteps;
    int last = -1;
    for (int i = 0; i < kRetardationSteps; ++i) {
        if (limits.admits(retardationNm(i))) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (last < 0) {
        return {retardationNm(0), retardationNm(kRetardationSteps - 1)};
    }
    return {retardationNm(first), retardationNm(last)};
}

namespace {

Rgb8 eightBitSrgb(const Vector3& linear) {
    return {eightBitLevel(encodeSrgb(linear[0])), eightBitLevel(encodeSrgb(linear[1])),
            eightBitLevel(encodeSrgb(linear[2]))};
}

template <class LinearOf>
ComparedRows comparedRows(const std::vector<ChartRow>& rows, LinearOf linearOf) {
    ComparedRows compared;
    for (const ChartRow& row : rows) {
        compared.retardationNm.push_back(row.retardationNm);
        compared.linear.push_back(linearOf(row));
        compared.lab.push_back(labFromLinearSrgb(compared.linear.back()));
    }
    return compared;
}

}  // namespace

ComparedRows rowsAsShown(const std::vector<ChartRow>& rows) {
    return comparedRows(rows, [](const ChartRow& row) { return linearFromSrgb(row.shown); });
}

ComparedRows rowsAsRendered(const std::vector<ChartRow>& rows) {
    return comparedRows(rows, [](const ChartRow& row) {
        return Vector3{decodeSrgb(row.rgb.r), decodeSrgb(row.rgb.g), decodeSrgb(row.rgb.b)};
    });
}

std::vector<double> linearRowDistances(const Vector3& colourLinear, const ComparedRows& rows,
                                       const LookupLimits& limits, Comparison comparison) {
    const Lab target = labFromLinearSrgb(colourLinear);
    const double colourLuminance = luminanceOfLinearSrgb(colourLinear);
    // A row that takes no part is infinitely far: it is never listed, and never keeps a row
    // beside it from being the nearest of its neighbourhood.
    std::vector<double> distance(rows.linear.size(), std::numeric_limits<double>::infinity());
    for (size_t i = 0; i < rows.linear.size(); ++i) {
        if (!limits.admits(rows.retardationNm[i])) {
            continue;
        }
        if (comparison == Comparison::asTheyAre) {
            distance[i] = deltaEab(target, rows.lab[i]);
        } else if (const std::optional<Vector3> linear =
                       atLuminance(rows.linear[i], colourLuminance)) {
            distance[i] = deltaEab(target, labFromLinearSrgb(*linear));
        }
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
        if (!std::isfinite(result.distance[i])) {
            continue;
        }
        result.compared[i] =
            comparison == Comparison::asTheyAre
                ? rows[i].shown
                : eightBitSrgb(*atLuminance(compared.linear[i], colourLuminance));
    }
    return result;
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
    std::vector<RetardationMatch> matches;
    for (int i : nearestRows(distances.distance, count)) {
        const ChartRow& row = rows[i];
        matches.push_back({row.retardationNm, interferenceOrder(row.retardationNm),
                           distances.distance[i], row.shown, distances.compared[i]});
    }
    return matches;
}

}  // namespace mavo
