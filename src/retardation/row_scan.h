// Every row's distance from one colour after another, fast: what does not depend on the colour is
// worked out once per chart. Scaling a row's light by s scales its XYZ by s, so above the knee of
// CIELAB each compressed coordinate only takes the factor cbrt(s): a row brought to the colour's
// luminance costs one cube root per colour instead of three per row. The distances found so lie
// within kScanTolerance of linearRowDistances', which a search asks for where that is too coarse.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "colorimetry/colour_difference.h"
#include "colorimetry/vector3.h"
#include "retardation/place_search.h"
#include "retardation/retardation_lookup.h"

namespace mavo {

// Far more than the rounding of the scan's few operations on numbers below 10^3 (some 10^-12).
constexpr double kScanTolerance = 1e-6;

// The colour a scan compares, with what every row's distance needs of it.
struct ScannedColour {
    explicit ScannedColour(const Vector3& linear);
    Vector3 linear;
    Lab lab;
    double luminance;
    double luminanceCubeRoot;
};

class RowScan {
public:
    RowScan(const ComparedRows& rows, const LookupLimits& limits, Comparison comparison);
    std::size_t size() const { return rows_.lab.size(); }
    // Every row's distance from `colour` within kScanTolerance (infinite, exactly, where the row
    // takes no part), squared, into `squared` (size() of them).
    void scan(const ScannedColour& colour, double* squared) const;
    // The same for `count` rows only, their squared distances into squared[0..count).
    void scanRows(const ScannedColour& colour, const std::uint16_t* rows, std::size_t count,
                  double* squared) const;
    // Whether `rows` of them are worked out faster by the scan of every row, which runs in
    // vectors over planes, than one at a time.
    bool scansAllFor(std::size_t rows) const { return rows > size() / 3; }
    // One row's distance as linearRowDistances computes it.
    double exact(const ScannedColour& colour, std::size_t row) const;
    const ComparedRows& rows() const { return rows_; }
    Comparison comparison() const { return comparison_; }
    // At any brightness, the luminance from which on a channel of the row clips; infinite
    // otherwise.
    double clipsFrom(std::size_t row) const { return clipsFrom_[row]; }

private:
    struct ScaledPlanes;
    struct ClippedPlanes;
    ScaledPlanes scaledPlanes() const;
    ClippedPlanes clippedPlanes() const;
    double dimmedFromOf(const ScannedColour& colour) const;
    static double scaledSquared(const ScaledPlanes& planes, std::size_t i,
                                const ScannedColour& colour, double dimmedFrom);
    static double clippedSquared(const ClippedPlanes& planes, std::size_t i,
                                 const ScannedColour& colour);
    void scanAsTheyAre(const ScannedColour& colour, double* squared) const;
    void scanScaled(const ScannedColour& colour, double* squared) const;
    void scanClipped(const ScannedColour& colour, double* squared) const;

    ComparedRows rows_;
    LookupLimits limits_;
    Comparison comparison_;
    // Per row, each in a plane of its own so that the scan runs over them in vectors: 0 where
    // the row takes part, infinity where not; CIELAB; luminance and its reciprocal; XYZ over the
    // white's and their cube roots; 1 / cbrt(luminance).
    std::vector<double> apart_;
    std::array<std::vector<double>, 3> lab_;
    std::vector<double> luminance_;
    std::vector<double> inverseLuminance_;
    std::array<std::vector<double>, 3> linear_;
    std::array<std::vector<double>, 3> ratio_;
    std::array<std::vector<double>, 3> cubeRoot_;
    std::vector<double> inverseLuminanceRoot_;
    // At any brightness: the rows by the luminance from which on a channel clips (its luminance
    // over its largest channel), least first, with that luminance.
    std::vector<std::size_t> byClipping_;
    std::vector<double> clipping_;
    std::vector<double> clipsFrom_;  // per row
};

// One colour's distances from one scan's rows, the exact ones worked out once each.
class ScannedDistances : public BoundedDistances {
public:
    // `storage`, where given, holds the approximations (room for every row) while this lives.
    ScannedDistances(const RowScan& scan, const ScannedColour& colour, double* storage = nullptr);
    // `rows` worked out, and every other row taken as infinitely far (for a search that has
    // proved them farther than whatever it looks for); or, where `rows` are many, every row
    // worked out, which the scan of them all does faster than a row at a time.
    // `storage` as above.
    ScannedDistances(const RowScan& scan, const ScannedColour& colour,
                     const std::vector<std::uint16_t>& rows, double* storage = nullptr);
    double exact(std::size_t row) const override;

private:
    const RowScan& scan_;
    const ScannedColour& colour_;
    // The rows worked out so far, and their distances: a search asks for a few.
    mutable std::vector<std::pair<std::size_t, double>> exact_;
};

// A pair's distances, as a map matches a colour seen without and with the plate: per row the
// better sense of the plate, each sense's distance the hypotenuse of the two colours'.
class PairDistances : public BoundedDistances {
public:
    // A row whose approximate distance lies beyond `beyond` by more than the tolerance, so that
    // its distance surely does, takes no part: infinitely far.
    PairDistances(const ScannedDistances& plain, const ScannedDistances& adding,
                  const ScannedDistances& subtracting, double* storage = nullptr,
                  double beyond = std::numeric_limits<double>::infinity());
    double exact(std::size_t row) const override;
    // The row's distance with the plate adding, subtracting, and without it.
    double adding(std::size_t row) const;
    double subtracting(std::size_t row) const;
    double plain(std::size_t row) const { return plain_.exact(row); }

private:
    const ScannedDistances& plain_;
    const ScannedDistances& adding_;
    const ScannedDistances& subtracting_;
};

}  // namespace mavo
