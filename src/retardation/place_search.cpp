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

double leastOf(const double* values, std::size_t count) {
    double least[4] = {INFINITY, INFINITY, INFINITY, INFINITY};
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        for (int k = 0; k < 4; ++k) {
            least[k] = values[i + k] < least[k] ? values[i + k] : least[k];
        }
    }
    for (; i < count; ++i) {
        least[0] = std::min(least[0], values[i]);
    }
    return std::min({least[0], least[1], least[2], least[3]});
}

namespace {

// An order's rows with the least approximate distance among them.
struct Run {
    OrderRun rows;
    double least;
};

// The nearest of its neighbourhood among the rows of `run`, nearest first (by exact distance, then
// row), if it is nearer than `found` at `foundRow` (-1: none yet); found and foundRow updated.
// The rows are taken in widening bands of approximate distance, each from the least beyond the
// last and sorted, so that only the few near ones are sorted and tested.
void bestOfRun(const BoundedDistances& distances, const Run& run, double& found, int& foundRow) {
    const double tolerance = distances.tolerance();
    const double* squared = distances.squaredApproximations();
    const std::size_t begin = run.rows.begin;
    const std::size_t count = run.rows.end - begin;
    std::vector<std::pair<double, std::size_t>> band;
    double bandFrom = run.least;
    double squaredFrom = 0.0;  // the band's first row's, as the scan left it (no root squared)
    double width = 2.0 * tolerance;
    while (std::isfinite(bandFrom)) {
        const double bandTo = bandFrom + width;
        const double squaredTo = bandTo * bandTo;
        // The least approximate distance beyond the band, four at a time.
        double beyond[4] = {INFINITY, INFINITY, INFINITY, INFINITY};
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            for (int k = 0; k < 4; ++k) {
                const double q = squared[begin + i + k];
                beyond[k] = q > squaredTo && q < beyond[k] ? q : beyond[k];
            }
        }
        for (; i < count; ++i) {
            const double q = squared[begin + i];
            beyond[0] = q > squaredTo && q < beyond[0] ? q : beyond[0];
        }
        band.clear();
        for (std::size_t row = begin; row < begin + count; ++row) {
            if (squared[row] >= squaredFrom && squared[row] <= squaredTo) {
                band.emplace_back(squared[row], row);
            }
        }
        std::sort(band.begin(), band.end());
        for (const auto& [roughSquared, row] : band) {
            if (std::sqrt(roughSquared) - tolerance > found) {
                return;
            }
            if (!nearestOfNeighbourhood(distances, row, distances.size(),
                                        [](std::size_t j) { return j; })) {
                continue;
            }
            const double exact = distances.exact(row);
            if (exact < found || (exact == found && static_cast<int>(row) < foundRow)) {
                found = exact;
                foundRow = static_cast<int>(row);
            }
        }
        squaredFrom = std::min({beyond[0], beyond[1], beyond[2], beyond[3]});
        const double next = std::sqrt(squaredFrom);
        if (next - tolerance > found) {
            return;
        }
        bandFrom = next;
        width = std::max(4.0 * width, 1.0);
    }
}

}  // namespace

std::vector<OrderRun> orderRuns(const std::vector<int>& orders) {
    std::vector<OrderRun> runs;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        if (runs.empty() || orders[i] != runs.back().order) {
            runs.push_back({i, i, orders[i]});
        }
        runs.back().end = i + 1;
    }
    return runs;
}

Places nearestPlaces(const BoundedDistances& distances, const std::vector<OrderRun>& orderRows) {
    Places places;
    const double tolerance = distances.tolerance();
    std::vector<Run> runs;
    runs.reserve(orderRows.size());
    double least = INFINITY;
    for (const OrderRun& rows : orderRows) {
        runs.push_back({rows, std::sqrt(leastOf(distances.squaredApproximations() + rows.begin,
                                                rows.end - rows.begin))});
        least = std::min(least, runs.back().least);
    }
    if (std::isinf(least)) {
        return places;
    }
    // The nearest: the first row of the least exact distance, among the rows whose approximate
    // distance leaves them a chance.
    double nearest = INFINITY;
    int nearestOrder = 0;
    const double near = least + 2.0 * tolerance;
    const double* squared = distances.squaredApproximations();
    for (const Run& run : runs) {
        if (run.least > least + 2.0 * tolerance) {
            continue;
        }
        for (std::size_t i = run.rows.begin; i < run.rows.end; ++i) {
            if (squared[i] <= near * near && distances.approximate(i) <= near) {
                const double exact = distances.exact(i);
                if (exact < nearest) {
                    nearest = exact;
                    places.row = static_cast<int>(i);
                    nearestOrder = run.rows.order;
                }
            }
        }
    }
    // Of another order: the nearest of its neighbourhood in each other order, the nearer orders
    // first.
    std::vector<const Run*> others;
    for (const Run& run : runs) {
        if (run.rows.order != nearestOrder && std::isfinite(run.least)) {
            others.push_back(&run);
        }
    }
    std::sort(others.begin(), others.end(),
              [](const Run* a, const Run* b) { return a->least < b->least; });
    double found = INFINITY;
    for (const Run* run : others) {
        if (run->least - tolerance > found) {
            break;
        }
        bestOfRun(distances, *run, found, places.otherRow);
    }
    return places;
}

}  // namespace mavo
