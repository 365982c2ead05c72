// The nearest place of the chart and the nearest of another order, found from distances known
// within a tolerance: most rows are told apart by their approximate distances, and only where
// two rows (or a row and a bound) lie within the tolerance of each other is a distance worked out
// exactly. The places are those nearestRows gives of the exact distances.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "retardation/retardation_lookup.h"

namespace mavo {

// A colour's distance from each row: approximately within tolerance(), exactly when asked. A row
// that takes no part is infinitely far in both. The approximate distances are kept squared, so
// that a scan of every row takes no square root; the search takes the roots of the few it looks
// at closely.
class BoundedDistances {
public:
    // The approximations are left for the derived class to fill.
    BoundedDistances(std::size_t rows, double tolerance)
        : owned_(new double[rows]), squared_(owned_.get()), size_(rows), tolerance_(tolerance) {}
    virtual ~BoundedDistances() = default;
    std::size_t size() const { return size_; }
    double approximate(std::size_t row) const { return std::sqrt(squared_[row]); }
    const double* squaredApproximations() const { return squared_; }
    double tolerance() const { return tolerance_; }
    virtual double exact(std::size_t row) const = 0;

    // Whether row `first` is strictly nearer than `second`; whether a row is at most `bound`.
    bool nearer(std::size_t first, std::size_t second) const;
    bool atMost(std::size_t row, double bound) const;

protected:
    // The approximations kept in `storage` (room for `rows`), which the derived class owns; in
    // memory of their own where it is null.
    BoundedDistances(std::size_t rows, double tolerance, double* storage)
        : owned_(storage != nullptr ? nullptr : new double[rows]),
          squared_(storage != nullptr ? storage : owned_.get()),
          size_(rows),
          tolerance_(tolerance) {}
    // For a derived class that fills its approximations a few at a time, within the `rows` it
    // was made for.
    void setSize(std::size_t rows) { size_ = rows; }

    std::unique_ptr<double[]> owned_;
    double* squared_;

private:
    std::size_t size_;
    double tolerance_;
};

// Whether chart row `row` is the nearest within kLookupNeighbourhoodRows rows on either side of
// the chart's `rowCount`, as nearestRows decides: strictly nearer than the rows before, as near as
// those after. `slot(j)` is where row j is kept among `distances`, or distances.size() where it is
// not (a row not worked out, which lies farther than any that is).
template <typename Slot>
bool nearestOfNeighbourhood(const BoundedDistances& distances, std::size_t row,
                            std::size_t rowCount, Slot slot) {
    const std::size_t from = row >= kLookupNeighbourhoodRows ? row - kLookupNeighbourhoodRows : 0;
    const std::size_t to = std::min(rowCount - 1, row + kLookupNeighbourhoodRows);
    const std::size_t at = slot(row);
    // Rows whose rough squared distance lies beyond these are told apart from this one without a
    // square root: farther, or nearer.
    const double gap = 2.0 * distances.tolerance();
    const double rough = distances.approximate(at);
    const double farther = (rough + gap) * (rough + gap) * (1.0 + 1e-12);
    const double nearer = rough > gap ? (rough - gap) * (rough - gap) * (1.0 - 1e-12) : -1.0;
    const double* squared = distances.squaredApproximations();
    const auto beaten = [&](std::size_t j) {
        const std::size_t q = slot(j);
        if (j == row || q == distances.size() || squared[q] > farther) {
            return false;
        }
        return squared[q] < nearer ||
               (j < row ? !distances.nearer(at, q) : distances.nearer(q, at));
    };
    // The chart's colours change smoothly from row to row, so a row that is not the nearest of
    // its neighbourhood is mostly beaten by one beside it: those two first.
    if ((row > from && beaten(row - 1)) || (row < to && beaten(row + 1))) {
        return false;
    }
    for (std::size_t j = from; j <= to; ++j) {
        if (beaten(j)) {
            return false;
        }
    }
    return true;
}

// Rows of the nearest place and of the nearest place of another order; -1 where there is none.
struct Places {
    int row = -1;
    int otherRow = -1;
};

// The rows of one interference order, [begin, end): the chart's rows run from thin to thick, so
// each order's rows follow each other.
struct OrderRun {
    std::size_t begin;
    std::size_t end;
    int order;
};
// The runs of `orders`, one per row.
std::vector<OrderRun> orderRuns(const std::vector<int>& orders);

// The least of `count` values, four at a time (a chain of one comparison after another would
// wait on each).
double leastOf(const double* values, std::size_t count);

// The first of nearestRows(distance) and the first of them of another order than its.
Places nearestPlaces(const BoundedDistances& distances, const std::vector<OrderRun>& runs);

}  // namespace mavo
