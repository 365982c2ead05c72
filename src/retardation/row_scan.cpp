// The scan of all rows per colour, and the exact distances it falls back on.
#include "retardation/row_scan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "colorimetry/srgb_space.h"
#include "retardation/exposure.h"

namespace mavo {
namespace {

// CIELAB's compression below its knee is the line t / (3 δ²) + 4/29, δ = 6/29.
constexpr double kDelta = 6.0 / 29.0;
constexpr double kKnee = kDelta * kDelta * kDelta;
constexpr double kLineSlope = 1.0 / (3.0 * kDelta * kDelta);
constexpr double kLineOffset = 4.0 / 29.0;

}  // namespace

ScannedColour::ScannedColour(const Vector3& linearColour)
    : linear(linearColour),
      lab(labFromLinearSrgb(linearColour)),
      luminance(luminanceOfLinearSrgb(linearColour)),
      luminanceCubeRoot(std::cbrt(luminance)) {}

RowScan::RowScan(const ComparedRows& rows, const LookupLimits& limits, Comparison comparison)
    : rows_(rows), limits_(limits), comparison_(comparison) {
    const std::size_t count = rows.lab.size();
    for (int c = 0; c < 3; ++c) {
        ratio_[c].resize(count);
        cubeRoot_[c].resize(count);
    }
    for (std::size_t i = 0; i < count; ++i) {
        takesPart_.push_back(limits.admits(rows.retardationNm[i]) &&
                             (comparison != Comparison::anyBrightness ||
                              rows.luminance[i] >= kLeastHueLuminance));
        const Vector3 xyz = multiply(linearSrgbToXyz, rows.linear[i]);
        for (int c = 0; c < 3; ++c) {
            ratio_[c][i] = xyz[c] / srgbWhite[c];
            cubeRoot_[c][i] = std::cbrt(ratio_[c][i]);
        }
        inverseLuminanceRoot_.push_back(rows.luminance[i] > 0.0 ? 1.0 / std::cbrt(rows.luminance[i])
                                                                : 0.0);
        largestChannel_.push_back(
            std::max({rows.linear[i][0], rows.linear[i][1], rows.linear[i][2]}));
    }
}

void RowScan::scan(const ScannedColour& colour, double* distance) const {
    const std::size_t count = size();
    const Lab& target = colour.lab;
    const double luminance = colour.luminance;
    for (std::size_t i = 0; i < count; ++i) {
        if (!takesPart_[i]) {
            distance[i] = std::numeric_limits<double>::infinity();
            continue;
        }
        const Lab& row = rows_.lab[i];
        if (comparison_ == Comparison::asTheyAre ||
            (comparison_ == Comparison::dimmed && rows_.luminance[i] <= luminance)) {
            const double dl = target.l - row.l;
            const double da = target.a - row.a;
            const double db = target.b - row.b;
            distance[i] = std::sqrt(dl * dl + da * da + db * db);
            continue;
        }
        // Brought to the colour's luminance: dimmed, or at any brightness unless a channel clips.
        const double scale = luminance / rows_.luminance[i];
        if (comparison_ == Comparison::anyBrightness && largestChannel_[i] * scale >= 1.0) {
            distance[i] = exact(colour, i);
            continue;
        }
        const double scaleRoot = colour.luminanceCubeRoot * inverseLuminanceRoot_[i];
        double f[3];
        for (int c = 0; c < 3; ++c) {
            const double t = ratio_[c][i] * scale;
            f[c] = t > kKnee ? cubeRoot_[c][i] * scaleRoot : t * kLineSlope + kLineOffset;
        }
        const double dl = target.l - (116.0 * f[1] - 16.0);
        const double da = target.a - 500.0 * (f[0] - f[1]);
        const double db = target.b - 200.0 * (f[1] - f[2]);
        distance[i] = std::sqrt(dl * dl + da * da + db * db);
    }
}

double RowScan::exact(const ScannedColour& colour, std::size_t row) const {
    return rowDistance(colour.lab, colour.luminance, rows_, row, limits_, comparison_);
}

ScannedDistances::ScannedDistances(const RowScan& scan, const ScannedColour& colour)
    : BoundedDistances(scan.size(), kScanTolerance),
      scan_(scan),
      colour_(colour),
      exact_(scan.size(), NAN) {
    scan.scan(colour, approximate_.data());
}

double ScannedDistances::exact(std::size_t row) const {
    if (std::isnan(exact_[row])) {
        exact_[row] = scan_.exact(colour_, row);
    }
    return exact_[row];
}

PairDistances::PairDistances(const ScannedDistances& plain, const ScannedDistances& adding,
                             const ScannedDistances& subtracting)
    : BoundedDistances(plain.size(), 2.0 * kScanTolerance),
      plain_(plain),
      adding_(adding),
      subtracting_(subtracting) {
    // Each hypotenuse moves by at most √2 times its legs' tolerance.
    for (std::size_t i = 0; i < size(); ++i) {
        const double p = plain.approximate(i);
        approximate_[i] =
            std::min(std::hypot(p, adding.approximate(i)), std::hypot(p, subtracting.approximate(i)));
    }
}

double PairDistances::adding(std::size_t row) const {
    return std::hypot(plain_.exact(row), adding_.exact(row));
}

double PairDistances::subtracting(std::size_t row) const {
    return std::hypot(plain_.exact(row), subtracting_.exact(row));
}

double PairDistances::exact(std::size_t row) const {
    return std::min(adding(row), subtracting(row));
}

}  // namespace mavo
