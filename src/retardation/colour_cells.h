// A coarse grid over the cube of colour keys, each cell keeping only the rows that can still
// matter to an answer of one of its keys. A cell is set up the second time one of its keys is
// searched: every row's distance from the cell's centre, and a bound, proved for every key of the
// cell, on how far a row's distance can move from there (the key's CIELAB moves from the centre's
// by at most its gradient, bounded over the cell, times the cell's half widths: the mean value
// theorem; a row brought to a key's luminance moves monotonically, coordinate by coordinate, with
// the scale). A row whose least distance over the cell exceeds the cell's reach is farther than
// that from every key of the cell.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "retardation/pixel_calibration.h"
#include "retardation/place_search.h"
#include "retardation/row_scan.h"

namespace mavo {

// Far above the rounding of distances kept as float, which the flags compare.
constexpr double kCellFlagSlack = 1e-3;

// The step of the bounds a cell keeps for its rows (ΔE*ab).
constexpr double kLeastStep = 1.0 / 64.0;

struct CellRows {
    // Every row that takes part and is not listed is farther than this from every key of the cell.
    double reach = 0.0;
    Lab centre{};  // the CIELAB of the cell's centre
    // For a key at distance δ from the centre, the nearest row lies within nearestMost + δ.
    double nearestMost = 0.0;
    // The listed rows, and for each a bound: its distance from a key at δ from the centre is at
    // least least[i] kLeastStep - δ. Least bound first.
    std::vector<std::uint16_t> rows;
    std::vector<std::uint16_t> least;
};

// How far a cell's rows reach beyond the nearest: what the answer's rules look at.
enum class CellReach {
    // The nearest, the rows leastFittingRow walks through, and whatever could make the nearest
    // ambiguous (another order within the margin, widened by the dimming's doubt).
    rowAndFlags,
    // And the nearest place of another order where the cell's centre finds it.
    whole,
    // As many rows as a cell lists, least bound first, whatever the answer's rules: for pairs
    // with the plate, how far they look depends on the plate's colour.
    listed
};

class ColourCells {
public:
    // Keys of 2^kCellBits levels per channel share a cell.
    static constexpr int kCellBits = 3;

    // `marginDeltaE` and `dimmingDoubt` as the answer's ambiguity takes them.
    ColourCells(const RowScan& scan, const std::vector<OrderRun>& orderRuns, double marginDeltaE,
                double dimmingDoubt, CellReach reach);
    ~ColourCells();
    ColourCells(const ColourCells&) = delete;
    ColourCells& operator=(const ColourCells&) = delete;

    // The cell of `key`; none the first time one of its keys is met (a lone colour of a cell costs
    // less searched over every row than the cell's set-up). Set up the next time, by the first
    // thread that asks (two that ask at once both set it up, and one is kept).
    const CellRows* cell(ColourKey key) const;
    // Starts fetching the cell of `key` into the cache, where it is set up, for a search soon.
    void prefetch(ColourKey key) const;

private:
    static std::size_t indexOf(ColourKey key);
    CellRows setUp(std::size_t index) const;

    const RowScan& scan_;
    const std::vector<OrderRun>& orderRuns_;
    double marginDeltaE_;
    double dimmingDoubt_;
    CellReach reach_;
    // Per row: XYZ over the white's, the least of them, the reciprocal cube root of the luminance,
    // and |(116 gy, 500 (gx - gy), 200 (gy - gz))| of their cube roots g, how far CIELAB moves
    // per unit of the cube root of a scale above the knee.
    std::vector<Vector3> ratio_;
    std::vector<double> leastRatio_;
    std::vector<double> inverseRoot_;  // 1 / cbrt(luminance)
    std::vector<double> labSpan_;
    std::unique_ptr<std::atomic<const CellRows*>[]> cells_;
    const CellRows metOnce_{};  // the mark of a cell one of whose keys was met
    // The bytes of the cells' lists so far; a cell that would pass kCellBytes keeps none.
    mutable std::atomic<std::size_t> bytes_{0};
};

// One key's distances from its cell's rows (BoundedDistances over the cell's list, by position in
// it), worked out a few at a time, least bound first, and the exact ones once each.
class CellDistances : public BoundedDistances {
public:
    CellDistances(const RowScan& scan, const ScannedColour& colour, const CellRows& cell);
    ~CellDistances() override;
    CellDistances(const CellDistances&) = delete;
    CellDistances& operator=(const CellDistances&) = delete;
    // Works out, least bound first, up to `most` more of the listed rows that may lie within
    // `bound` (at most the cell's reach). Whether all of them are now worked out: every row not
    // worked out then lies beyond `bound`.
    bool extendTo(double bound, std::size_t most = SIZE_MAX);
    // The greatest bound extended to: every row not worked out lies beyond it.
    double known() const { return known_; }
    // Where the nearest row lies within, for this key.
    double nearestMost() const { return cell_.nearestMost + fromCentre_; }
    double exact(std::size_t position) const override;
    std::size_t row(std::size_t position) const { return cell_.rows[position]; }
    // The position of `row` among those worked out; size() where it is not one.
    std::size_t position(std::size_t row) const;

private:
    struct Room;
    // The thread's room, with space for `rows` approximations.
    static Room& threadRoom(std::size_t rows);
    CellDistances(const RowScan& scan, const ScannedColour& colour, const CellRows& cell,
                  Room& room);

    const RowScan& scan_;
    const ScannedColour& colour_;
    const CellRows& cell_;
    Room& room_;
    double fromCentre_;
    double known_;
};

// The places nearestPlaces would find, from the rows worked out alone (`order` of every row of
// the chart), as rows, -1 where there is none among those worked out. The nearest is the chart's
// own where it lies within known(); the place of another order than `nearestRow`'s is the
// chart's where its distance is within known().
int cellNearest(const CellDistances& distances);

// Where cellOtherPlace stopped for one key and one nearest row, so that, once more rows are worked
// out, it goes on from there: a row that was not a place stays none (more rows known only add
// neighbours that may be nearer), and one passed over as farther than the place found stays so
// while that place still holds.
struct OtherPlaceSearch {
    std::size_t searched = 0;  // the positions looked at
    int row = -1;              // the place found among them
    double distance = 0.0;     // its exact distance
};
int cellOtherPlace(const CellDistances& distances, int nearestRow, const std::vector<int>& order,
                   OtherPlaceSearch& search);

}  // namespace mavo
