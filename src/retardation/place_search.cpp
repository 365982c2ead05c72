// The nearest places from bounded distances: the least distance, then the rows of other orders
// taken nearest first until one is the nearest of its neighbourhood.
#include "retardation/place_search.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "retardation/retardation_lookup.h"

namespace mavo {

bool BoundedDistances::nearer(std::size_t first, std::size_t second) const {
    const double a = approximate(first);
    const double b = approximate(second);
    const double gap = 2.0 * tolerance();
    if (std::isinf(a) || std::isinf(b)) {
        return a < b;  // infinite only where the row takes no part, exactly
    }
    if (a + gap < b) {
        return true;
    }
    if (b + gap < a) {
        return false;
    }
    return exact(first) < exact(second);
}

bool BoundedDistances::atMost(std::size_t row, double bound) const {
    const double a = approximate(row);
    if (std::isinf(a)) {
        return a <= bound;
    }
    if (a + tolerance() < bound) {
        return true;
    }
    if (a - tolerance() > bound) {
        return false;
    }
    return exact(row) <= bound;
}

namespace {

// Whether `row` is the nearest within kLookupNeighbourhoodRows on either side, as nearestRows
// decides: strictly nearer than the rows before, as near as those after.
bool nearestOfNeighbourhood(const BoundedDistances& distances, std::size_t row) {
    const std::size_t count = distances.size();
    const std::size_t from = row >= kLookupNeighbourhoodRows ? row - kLookupNeighbourhoodRows : 0;
    const std::size_t to = std::min(count - 1, row + kLookupNeighbourhoodRows);
    for (std::size_t j = from; j <= to; ++j) {
        if (j < row ? !distances.nearer(row, j) : (j > row && distances.nearer(j, row))) {
            return false;
        }
    }
    return true;
}

}  // namespace

Places nearestPlaces(const BoundedDistances& distances, const std::vector<int>& orders) {
    Places places;
    const std::size_t count = distances.size();
    const double tolerance = distances.tolerance();
    // The nearest: the first row of the least exact distance, among the rows whose approximate
    // distance leaves them a chance.
    double least = INFINITY;
    for (std::size_t i = 0; i < count; ++i) {
        least = std::min(least, distances.approximate(i));
    }
    if (std::isinf(least)) {
        return places;
    }
    double nearest = INFINITY;
    for (std::size_t i = 0; i < count; ++i) {
        if (distances.approximate(i) <= least + 2.0 * tolerance) {
            const double exact = distances.exact(i);
            if (exact < nearest) {
                nearest = exact;
                places.row = static_cast<int>(i);
            }
        }
    }
    // Of another order: the rows of other orders, nearest first, until one is the nearest of its
    // neighbourhood; then those that may still tie with it or beat it. Taken in widening bands
    // of approximate distance, so that only the few near ones are sorted.
    const int order = orders[static_cast<std::size_t>(places.row)];
    double leastOther = INFINITY;
    for (std::size_t i = 0; i < count; ++i) {
        if (orders[i] != order) {
            leastOther = std::min(leastOther, distances.approximate(i));
        }
    }
    if (std::isinf(leastOther)) {
        return places;
    }
    std::vector<std::pair<double, std::size_t>> band;
    double bandFrom = -INFINITY;
    double width = 4.0;
    double found = INFINITY;  // the exact distance of the other place found so far
    while (true) {
        const double bandTo = leastOther + width;
        band.clear();
        for (std::size_t i = 0; i < count; ++i) {
            const double a = distances.approximate(i);
            if (orders[i] != order && a > bandFrom && a <= bandTo && std::isfinite(a)) {
                band.emplace_back(a, i);
            }
        }
        std::sort(band.begin(), band.end());
        for (const auto& [approximate, row] : band) {
            if (approximate - tolerance > found) {
                return places;
            }
            if (!nearestOfNeighbourhood(distances, row)) {
                continue;
            }
            const double exact = distances.exact(row);
            if (exact < found || (exact == found && static_cast<int>(row) < places.otherRow)) {
                found = exact;
                places.otherRow = static_cast<int>(row);
            }
        }
        if (std::isinf(bandTo)) {
            return places;
        }
        // Everything up to bandTo is taken; a later band starts beyond it.
        if (bandTo - tolerance > found) {
            return places;
        }
        bandFrom = bandTo;
        width = bandTo - leastOther >= 64.0 ? INFINITY : width * 4.0;
    }
}

}  // namespace mavo
