// The scan of all rows per colour, and the exact distances it falls back on.
#include "retardation/row_scan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "colorimetry/srgb_space.h"
#include "retardation/cube_root.h"
#include "retardation/exposure.h"

namespace mavo {
namespace {

// The squared ΔE*ab between `target` and the colour of compressed coordinates fx, fy, fz.
inline double squaredDistance(const Lab& target, double fx, double fy, double fz) {
    // Inverts nothing: the compressed coordinates give L* = 116 fy - 16, a* = 500 (fx - fy) and b*
    // = 200 (fy - fz) directly. The result stays squared, as do the values of every scan here.
    const double dl = target.l - (116.0 * fy - 16.0);
    const double da = target.a - 500.0 * (fx - fy);
    const double db = target.b - 200.0 * (fy - fz);
    return dl * dl + da * da + db * db;
}

// Whether a row that clips from luminance `clipsFrom` is worked out clipped for `colour`.
inline bool clipsAt(double clipsFrom, const ScannedColour& colour) {
    // The margin takes in rows that only just reach full scale. Counting one too many does no
    // harm, since limiting a channel still below 1 leaves it as it is. A row that takes no part
    // clips from infinity, so it never passes.
    return clipsFrom <= colour.luminance * (1.0 + 1e-9);
}

// The squared distance of a row taken as it is.
inline double asTheyAreSquared(const double* __restrict l, const double* __restrict a,
                               const double* __restrict b, const double* __restrict apart,
                               std::size_t i, const Lab& target) {
    const double dl = target.l - l[i];
    const double da = target.a - a[i];
    const double db = target.b - b[i];
    // `apart` is 0 or infinity, so adding it puts a row that takes no part infinitely far without
    // a branch in the loop.
    return dl * dl + da * da + db * db + apart[i];
}

}  // namespace

// The planes a row brought to a colour's luminance is worked out from.
struct RowScan::ScaledPlanes {
    // The row's own CIELAB, taken where the row is not scaled. All these pointers look into the
    // vectors of the RowScan and are good only while it lives.
    const double* __restrict l;
    const double* __restrict a;
    const double* __restrict b;
    const double* __restrict apart;
    const double* __restrict luminance;
    const double* __restrict inverse;
    // One over the cube root of the row's luminance: times the colour's cube root it gives the
    // factor for gx, gy and gz, the cube roots of tx, ty and tz.
    const double* __restrict inverseRoot;
    const double* __restrict tx;
    const double* __restrict ty;
    const double* __restrict tz;
    const double* __restrict gx;
    const double* __restrict gy;
    const double* __restrict gz;
};

// And those of a row whose light clips there.
struct RowScan::ClippedPlanes {
    double m[3][3];  // linear sRGB to XYZ over the white's
    const double* __restrict inverse;
    const double* __restrict red;
    const double* __restrict green;
    const double* __restrict blue;
};

// The pointers are filled in by position and are all of one type, so this order must follow the
// declaration of ScaledPlanes: a swapped pair would still compile.
RowScan::ScaledPlanes RowScan::scaledPlanes() const {
    return {lab_[0].data(),        lab_[1].data(),   lab_[2].data(),   apart_.data(),
            luminance_.data(),     inverseLuminance_.data(),           inverseLuminanceRoot_.data(),
            ratio_[0].data(),      ratio_[1].data(), ratio_[2].data(), cubeRoot_[0].data(),
            cubeRoot_[1].data(),   cubeRoot_[2].data()};
}

RowScan::ClippedPlanes RowScan::clippedPlanes() const {
    ClippedPlanes planes{{}, inverseLuminance_.data(), linear_[0].data(), linear_[1].data(),
                         linear_[2].data()};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Dividing each matrix row by the white's coordinate here lets clippedSquared go from
            // linear light straight to the ratios that CIELAB compresses.
            planes.m[r][c] = linearSrgbToXyz[r][c] / srgbWhite[r];
        }
    }
    return planes;
}

// Rows brighter than this are brought to the colour's luminance.
double RowScan::dimmedFromOf(const ScannedColour& colour) const {
    // Every luminance is greater than minus infinity, so at any brightness each row is scaled, up
    // or down. Otherwise the colour's own luminance is the threshold, and darker rows are never
    // brightened.
    return comparison_ == Comparison::anyBrightness ? -std::numeric_limits<double>::infinity()
                                                    : colour.luminance;
}

// Row i brought to the colour's luminance where it is brighter than `dimmedFrom`. Everything is
// loaded and worked out on both sides of each choice, so that in a loop the choices are blends of
// vectors.
inline double RowScan::scaledSquared(const ScaledPlanes& p, std::size_t i,
                                     const ScannedColour& colour, double dimmedFrom) {
    // For a colour of luminance 0.1 and a row of 0.4, scale is 0.25 and scaleRoot about 0.63. A
    // ratio of 0.512 becomes 0.128, and its stored root 0.8 becomes 0.504, the cube root of 0.128,
    // with no new root taken.
    const double scale = colour.luminance * p.inverse[i];
    const double scaleRoot = colour.luminanceCubeRoot * p.inverseRoot[i];
    const double x = p.tx[i] * scale;
    const double yy = p.ty[i] * scale;
    const double z = p.tz[i] * scale;
    const double rootX = p.gx[i] * scaleRoot;
    const double rootY = p.gy[i] * scaleRoot;
    const double rootZ = p.gz[i] * scaleRoot;
    // The knee is tested on the scaled ratio, not the row's own, because scaling can carry a
    // coordinate across it. Below the knee the compression is a straight line in the ratio, so the
    // root is of no use there.
    const double fx = x > kLabKnee ? rootX : x * kLabLineSlope + kLabLineOffset;
    const double fy = yy > kLabKnee ? rootY : yy * kLabLineSlope + kLabLineOffset;
    const double fz = z > kLabKnee ? rootZ : z * kLabLineSlope + kLabLineOffset;
    // Strictly brighter: a row exactly as bright as the threshold keeps its stored CIELAB, which
    // scaling by 1 would give anyway.
    const bool scaled = p.luminance[i] > dimmedFrom;
    const double rl = scaled ? 116.0 * fy - 16.0 : p.l[i];
    const double ra = scaled ? 500.0 * (fx - fy) : p.a[i];
    const double rb = scaled ? 200.0 * (fy - fz) : p.b[i];
    const double dl = colour.lab.l - rl;
    const double da = colour.lab.a - ra;
    const double db = colour.lab.b - rb;
    return dl * dl + da * da + db * db + p.apart[i];
}

// Row i at the colour's luminance with each channel clipped at full scale.
inline double RowScan::clippedSquared(const ClippedPlanes& p, std::size_t i,
                                      const ScannedColour& colour) {
    // Once a channel is held at 1 the three no longer share one factor, so the stored cube roots
    // cannot be reused. Light of (0.8, 0.4, 0.2) at scale 2 becomes (1, 0.8, 0.4), and its XYZ has
    // to be worked out again.
    const double scale = colour.luminance * p.inverse[i];
    const double lr = std::min(1.0, p.red[i] * scale);
    const double lg = std::min(1.0, p.green[i] * scale);
    const double lb = std::min(1.0, p.blue[i] * scale);
    double f[3];
    for (int c = 0; c < 3; ++c) {
        const double t = p.m[c][0] * lr + p.m[c][1] * lg + p.m[c][2] * lb;
        // Worked out for every t but used only above the knee; below it the straight line replaces
        // it.
        const double root = cubeRootAboveKnee(t);
        f[c] = t > kLabKnee ? root : t * kLabLineSlope + kLabLineOffset;
    }
    // Nothing is added for rows that take no part, so callers must keep them out: byClipping_ does
    // not list them, and their clipsFrom_ is infinite.
    return squaredDistance(colour.lab, f[0], f[1], f[2]);
}

// The cube root reads the member `luminance`, and members are initialised in the order of their
// declaration, so `luminance` must stay declared before `luminanceCubeRoot`.
ScannedColour::ScannedColour(const Vector3& linearColour)
    : linear(linearColour),
      lab(labFromLinearSrgb(linearColour)),
      luminance(luminanceOfLinearSrgb(linearColour)),
      luminanceCubeRoot(std::cbrt(luminance)) {}

// The limits and the comparison are worked into the planes here, so another choice of either needs
// another RowScan. The rows are copied, and the planes must keep the same order as they do, since
// one index serves them all.
RowScan::RowScan(const ComparedRows& rows, const LookupLimits& limits, Comparison comparison)
    : rows_(rows), limits_(limits), comparison_(comparison) {
    const std::size_t count = rows.lab.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The least luminance counts only at any brightness; in the other comparisons the limits
        // alone decide.
        const bool takesPart = limits.admits(rows.retardationNm[i]) &&
                               (comparison != Comparison::anyBrightness ||
                                rows.luminance[i] >= kLeastHueLuminance);
        apart_.push_back(takesPart ? 0.0 : std::numeric_limits<double>::infinity());
        lab_[0].push_back(rows.lab[i].l);
        lab_[1].push_back(rows.lab[i].a);
        lab_[2].push_back(rows.lab[i].b);
        luminance_.push_back(rows.luminance[i]);
        // A row without light is never brought to a colour's (dimmed it stays as it is, at any
        // brightness it takes no part): 0 keeps its lanes of the scan finite.
        const bool lit = rows.luminance[i] > 0.0;
        inverseLuminance_.push_back(lit ? 1.0 / rows.luminance[i] : 0.0);
        for (int c = 0; c < 3; ++c) {
            linear_[c].push_back(rows.linear[i][c]);
        }
        const Vector3 xyz = multiply(linearSrgbToXyz, rows.linear[i]);
        for (int c = 0; c < 3; ++c) {
            ratio_[c].push_back(xyz[c] / srgbWhite[c]);
            // The root is stored even for a ratio below the knee, because a dark row brought up to
            // a brighter colour can rise above it.
            cubeRoot_[c].push_back(std::cbrt(ratio_[c].back()));
        }
        inverseLuminanceRoot_.push_back(lit ? 1.0 / std::cbrt(rows.luminance[i]) : 0.0);
        // Only this comparison raises a row's light, so only here can scaling push a channel past
        // full scale.
        if (comparison == Comparison::anyBrightness && takesPart) {
            byClipping_.push_back(i);
        }
    }
    const auto clipsFrom = [&](std::size_t i) {
        // Scaling until the largest channel reaches 1 scales the luminance alike: a row of
        // luminance 0.3 whose largest channel is 0.6 clips from 0.5.
        return rows.luminance[i] /
               std::max({rows.linear[i][0], rows.linear[i][1], rows.linear[i][2]});
    };
    // With the least first, the rows that clip for a given colour are a leading run, and
    // scanClipped can stop at the first that does not.
    std::sort(byClipping_.begin(), byClipping_.end(),
              [&](std::size_t a, std::size_t b) { return clipsFrom(a) < clipsFrom(b); });
    clipsFrom_.assign(count, std::numeric_limits<double>::infinity());
    for (std::size_t i : byClipping_) {
        // clipping_ runs parallel to byClipping_, while clipsFrom_ holds the same value by row
        // index for scanRows, which is given rows in its caller's order.
        clipping_.push_back(clipsFrom(i));
        clipsFrom_[i] = clipping_.back();
    }
}

void RowScan::scan(const ScannedColour& colour, double* squared) const {
    if (comparison_ == Comparison::asTheyAre) {
        scanAsTheyAre(colour, squared);
        return;
    }
    // This writes every row, and scanClipped then overwrites those that clip, so the two must run
    // in this order.
    scanScaled(colour, squared);
    if (comparison_ == Comparison::anyBrightness) {
        scanClipped(colour, squared);
    }
}

// At any brightness, the rows with a channel clipped (a little beyond, for the rounding of the
// luminance they clip from) anew from their clipped light.
__attribute__((target_clones("avx512f", "avx2", "default"))) void RowScan::scanClipped(
    const ScannedColour& colour, double* __restrict squared) const {
    std::size_t clipped = 0;
    while (clipped < clipping_.size() && clipsAt(clipping_[clipped], colour)) {
        ++clipped;
    }
    const std::size_t* __restrict rows = byClipping_.data();
    const ClippedPlanes planes = clippedPlanes();
#pragma GCC ivdep
    // Each row stands in byClipping_ at most once, so no two turns write the same element and the
    // loop may run in vectors.
    for (std::size_t k = 0; k < clipped; ++k) {
        const std::size_t i = rows[k];
        squared[i] = clippedSquared(planes, i, colour);
    }
}

__attribute__((target_clones("avx512f", "avx2", "default"))) void RowScan::scanAsTheyAre(
    const ScannedColour& colour, double* __restrict squared) const {
    const std::size_t count = size();
    const double* __restrict l = lab_[0].data();
    const double* __restrict a = lab_[1].data();
    const double* __restrict b = lab_[2].data();
    const double* __restrict apart = apart_.data();
    const Lab target = colour.lab;
    for (std::size_t i = 0; i < count; ++i) {
        squared[i] = asTheyAreSquared(l, a, b, apart, i, target);
    }
}

// Dimmed, the rows brighter than the colour are brought to its luminance; at any brightness all
// are (those clipped are then worked out anew).
__attribute__((target_clones("avx512f", "avx2", "default"))) void RowScan::scanScaled(
    const ScannedColour& colour, double* __restrict squared) const {
    const std::size_t count = size();
    const ScaledPlanes planes = scaledPlanes();
    const double dimmedFrom = dimmedFromOf(colour);
    // The planes are only read, `squared` only written.
#pragma GCC ivdep
    for (std::size_t i = 0; i < count; ++i) {
        squared[i] = scaledSquared(planes, i, colour, dimmedFrom);
    }
}

// Results are written by position in `rows`, not by row index: squared[k] belongs to rows[k]. The
// caller puts them back in place.
__attribute__((target_clones("avx512f", "avx2", "default"))) void RowScan::scanRows(
    const ScannedColour& colour, const std::uint16_t* __restrict rows, std::size_t count,
    double* __restrict squared) const {
    if (comparison_ == Comparison::asTheyAre) {
        const double* __restrict l = lab_[0].data();
        const double* __restrict a = lab_[1].data();
        const double* __restrict b = lab_[2].data();
        const double* __restrict apart = apart_.data();
        for (std::size_t k = 0; k < count; ++k) {
            squared[k] = asTheyAreSquared(l, a, b, apart, rows[k], colour.lab);
        }
        return;
    }
    const ScaledPlanes scaled = scaledPlanes();
    const double dimmedFrom = dimmedFromOf(colour);
#pragma GCC ivdep
    for (std::size_t k = 0; k < count; ++k) {
        squared[k] = scaledSquared(scaled, rows[k], colour, dimmedFrom);
    }
    if (comparison_ == Comparison::anyBrightness) {
        const ClippedPlanes clipped = clippedPlanes();
        for (std::size_t k = 0; k < count; ++k) {
            // The same test as in scanClipped, so a row is treated alike whether it is scanned
            // with all the others or from a list.
            if (clipsAt(clipsFrom_[rows[k]], colour)) {
                squared[k] = clippedSquared(clipped, rows[k], colour);
            }
        }
    }
}

double RowScan::exact(const ScannedColour& colour, std::size_t row) const {
    // Goes through rowDistance, not the planes, with the CIELAB and luminance already worked out
    // for the colour.
    return rowDistance(colour.lab, colour.luminance, rows_, row, limits_, comparison_);
}

// The scan and the colour are held by reference and used again by exact(), so both must outlive
// this object.
ScannedDistances::ScannedDistances(const RowScan& scan, const ScannedColour& colour,
                                   double* storage)
    : BoundedDistances(scan.size(), kScanTolerance, storage),
      scan_(scan),
      colour_(colour),
      exact_() {
    scan.scan(colour, squared_);
}

ScannedDistances::ScannedDistances(const RowScan& scan, const ScannedColour& colour,
                                   const std::vector<std::uint16_t>& rows, double* storage)
    : BoundedDistances(scan.size(), kScanTolerance, storage),
      scan_(scan),
      colour_(colour),
      exact_() {
    // For a chart of 300 rows, 100 listed rows are worked out singly and 101 bring on the full
    // scan. Rows not listed then hold their real distances instead of infinity, so callers cannot
    // count on infinity there.
    if (scan.scansAllFor(rows.size())) {
        scan.scan(colour, squared_);
        return;
    }
    std::fill(squared_, squared_ + scan.size(), std::numeric_limits<double>::infinity());
    std::vector<double> worked(rows.size());
    scan.scanRows(colour, rows.data(), rows.size(), worked.data());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // Moves the compact results to their rows' places; whatever is not listed keeps the
        // infinity filled in above.
        squared_[rows[k]] = worked[k];
    }
}

// A plain search through the few rows asked for so far, then one exact computation, kept for next
// time. As this const method adds to `exact_`, threads must not share one object without locking.
double ScannedDistances::exact(std::size_t row) const {
    for (const auto& [known, distance] : exact_) {
        if (known == row) {
            return distance;
        }
    }
    exact_.emplace_back(row, scan_.exact(colour_, row));
    return exact_.back().second;
}

PairDistances::PairDistances(const ScannedDistances& plain, const ScannedDistances& adding,
                             const ScannedDistances& subtracting, double* storage,
                             double beyond)
    : BoundedDistances(plain.size(), 2.0 * kScanTolerance, storage),
      plain_(plain),
      adding_(adding),
      subtracting_(subtracting) {
    // Each hypotenuse moves by at most √2 times its legs' tolerance.
    const std::size_t count = size();
    const double* __restrict p = plain.squaredApproximations();
    const double* __restrict a = adding.squaredApproximations();
    const double* __restrict s = subtracting.squaredApproximations();
    double* __restrict pair = squared_;
    // Compared as squares: for `beyond` 5 and a tolerance of 2e-6 the limit is about 25.00002. An
    // infinite `beyond` gives an infinite limit, which drops no row.
    const double limit = (beyond + tolerance()) * (beyond + tolerance()) * (1.0 + 1e-9);
    for (std::size_t i = 0; i < count; ++i) {
        // With distances 3 plain, 4 adding and 6 subtracting this is 9 + min(16, 36) = 25, a
        // distance of 5. As the plain leg is common to both senses, the smaller other leg settles
        // which is better.
        const double squared = p[i] + std::min(a[i], s[i]);
        pair[i] = squared > limit ? std::numeric_limits<double>::infinity() : squared;
    }
}

double PairDistances::adding(std::size_t row) const {
    return std::hypot(plain_.exact(row), adding_.exact(row));
}

double PairDistances::subtracting(std::size_t row) const {
    return std::hypot(plain_.exact(row), subtracting_.exact(row));
}

double PairDistances::exact(std::size_t row) const {
    // Asks for both senses, yet the plain distance is worked out only once, because `plain_`
    // remembers it after the first call.
    return std::min(adding(row), subtracting(row));
}

}  // namespace mavo
