// The light per cell through the engine's microscope, and the pixels of one photograph.
#include "photograph_plan.h"

#include <algorithm>
#include <cmath>

#include "camera_rendering.h"
#include "colorimetry/srgb_space.h"

namespace mavo {

namespace {

// Light is worked out in two stages. The PhotographPlan constructor runs the optics once per cell,
// or once per column for a wedge, and stores the exposed linear light; levels then looks up a
// pixel's light and applies boundary, vignette, encoding, tone curve and noise, in that order.
// levels changes no member, and its noise depends only on seed, shot and pixel, so pixels can be
// asked for in whatever order. The plan keeps a reference to the GrainField, which must outlive
// it, while sensor and shot are used only during construction.
constexpr double kPi = 3.14159265358979323846;

// The sRGB curve at 65536 intervals of linear light; straight lines between them.
const std::vector<double>& encodedTable() {
    // Built on the first call. C++ guards the initialisation of a local static, which matters
    // because levels is called from libvips' worker threads.
    static const std::vector<double> table = [] {
        std::vector<double> t(65537);
        for (std::size_t i = 0; i < t.size(); ++i) {
            t[i] = 255.0 * encodeSrgb(static_cast<double>(i) / 65536.0);
        }
        return t;
    }();
    return table;
}

// Two standard normal deviates from one hash of the pixel (Box–Muller).
void gaussianPair(std::uint64_t hash, double& first, double& second) {
    // The two uniforms come from separate bits of the hash, the top 24 and the low 24. The added
    // half keeps u1 above 0, where the logarithm would be infinite, and so limits the deviates to
    // about 5.9 in size.
    const double u1 = (static_cast<double>(hash >> 40) + 0.5) * 0x1.0p-24;
    const double u2 = static_cast<double>(hash & 0xFFFFFF) * 0x1.0p-24;
    const double radius = std::sqrt(-2.0 * std::log(u1));
    first = radius * std::cos(2.0 * kPi * u2);
    second = radius * std::sin(2.0 * kPi * u2);
}

}  // namespace

Microscope cellMicroscope(const Cell& cell, const Shot& shot) {
    Microscope microscope;
    microscope.analyserDeg = 90.0;
    microscope.azimuthDeg = cell.azimuthDeg - shot.stageDeg;
    // Shot carries a plateNm of 530 by default whatever its kind, so it has to be zeroed here or a
    // plain crossed shot would take on the plate's colour.
    microscope.plateNm = shot.kind == ShotKind::plate ? shot.plateNm : 0.0;
    return microscope;
}

int wedgeRow(int height) { return static_cast<int>(0.5 * (kWedgeBandTop + kWedgeBandBottom) * height); }

SpectralTable cellTransmission(const Cell& cell, const Shot& shot) {
    // With the analyser out the optics are skipped and the lamp passes whole, so in ppl the grains
    // are told apart only by the dark lines between them.
    if (shot.kind == ShotKind::open || shot.kind == ShotKind::ppl) {
        SpectralTable whole{};
        whole.fill(1.0);
        return whole;
    }
    // An empty cell is isotropic: no retardation of its own, the plate's colour or black.
    return microscopeTransmission(constantRetardation(cell.retardationNm),
                                  cellMicroscope(cell, shot));
}

double boundaryFactor(double boundaryPx) {
    // 0 up to 0.5 px from the boundary, 0.5 at 1 px, 1 from 1.5 px on.
    return std::clamp(boundaryPx - kBoundaryHalfWidthPx + 0.5, 0.0, 1.0);
}

double encodedLevel(double linear) {
    const std::vector<double>& table = encodedTable();
    const double place = std::clamp(linear, 0.0, 1.0) * 65536.0;
    // The cap keeps table[i + 1] inside the table: a linear level of 1 gives place 65536, i 65535
    // and t 1, which reads exactly the last entry.
    const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(place), 65535);
    const double t = place - static_cast<double>(i);
    return (1.0 - t) * table[i] + t * table[i + 1];
}

PhotographPlan::PhotographPlan(const GrainField& field, const Sensor& sensor, const Shot& shot,
                               const Recording& recording, int shotIndex)
    : field_(field),
      recording_(recording),
      open_(shot.kind == ShotKind::open),
      wedge_(shot.kind == ShotKind::wedge),
      shotIndex_(shotIndex) {
    if (wedge_) {
        // A column's retardation, on the diagonal between crossed polars; dark beside the band.
        const int w = field.settings().width;
        for (int x = 0; x < w; ++x) {
            // With 1001 columns and a top of 2000 nm, column 500 gets 1000 nm. The max avoids
            // dividing by zero when the image is one column wide.
            const Cell column{0.0, 0.0, 1, 0, shot.plateNm * x / std::max(w - 1, 1), 45.0};
            // The default Shot is crossed at stage angle 0, so the wedge stays on the diagonal
            // whatever stageDeg the caller's shot holds.
            Vector3 light = sensor.linear(cellTransmission(column, Shot{}));
            for (double& channel : light) {
                channel *= recording.exposure;
            }
            cellLinear_.push_back(light);
        }
        bandTop_ = static_cast<int>(kWedgeBandTop * field.settings().height);
        bandBottom_ = static_cast<int>(kWedgeBandBottom * field.settings().height);
    }
    // One entry per cell in the order of cells(), because levels indexes cellLinear_ with the cell
    // number that field_.at returns.
    for (const Cell& cell : field.cells()) {
        if (wedge_) {
            break;
        }
        Vector3 light = sensor.linear(cellTransmission(cell, shot));
        for (double& channel : light) {
            channel *= recording.exposure;
        }
        cellLinear_.push_back(light);
        if (open_) {
            break;  // one light everywhere
        }
    }
    if (shot.turnCentre && !open_) {
        turn_ = shot.turnCentre;
        turnCos_ = std::cos(shot.stageDeg * kPi / 180.0);
        turnSin_ = std::sin(shot.stageDeg * kPi / 180.0);
        // No retardation: black between crossed polars, the plate's colour with the plate in, the
        // full lamp in ppl.
        const Cell medium{0.0, 0.0, 0, -1, 0.0, 0.0};
        outsideLinear_ = sensor.linear(cellTransmission(medium, shot));
        for (double& channel : outsideLinear_) {
            channel *= recording.exposure;
        }
    }
    centreX_ = 0.5 * field.settings().width;
    centreY_ = 0.5 * field.settings().height;
    // The squared distance from centre to corner, so the vignette reaches its full value exactly
    // there.
    reachSquared_ = centreX_ * centreX_ + centreY_ * centreY_;
}

void PhotographPlan::levels(int x, int y, std::uint16_t out[3]) const {
    const double px = x + 0.5;
    const double py = y + 0.5;
    double dim = 1.0;
    const Vector3* light = &cellLinear_[0];
    if (wedge_) {
        light = y >= bandTop_ && y < bandBottom_ ? &cellLinear_[x] : &outsideLinear_;
    } else if (!open_) {
        double sx = px;
        double sy = py;
        if (turn_) {
            // The section turned clockwise by θ in the image (rows run down): the point of the
            // section at this pixel is the pixel turned back.
            const double dx = px - turn_->x;
            const double dy = py - turn_->y;
            // Check at 90°: a pixel 10 to the right of the centre reads the section 10 above it,
            // as a clockwise turn brings the top to the right.
            sx = turn_->x + turnCos_ * dx + turnSin_ * dy;
            sy = turn_->y - turnSin_ * dx + turnCos_ * dy;
        }
        if (sx >= 0.0 && sy >= 0.0 && sx < width() && sy < height()) {
            const Place place = field_.at(sx, sy);
            light = &cellLinear_[place.cell];
            dim = boundaryFactor(place.boundaryPx);
        } else {
            light = &outsideLinear_;
        }
    }
    if (recording_.vignette != 0.0) {
        const double dx = px - centreX_;
        const double dy = py - centreY_;
        dim *= 1.0 - recording_.vignette * (dx * dx + dy * dy) / reachSquared_;
    }
    double noise[4] = {0.0, 0.0, 0.0, 0.0};
    if (recording_.noiseLevels > 0.0) {
        // The casts come before the product, so the index of a large image does not overflow int.
        const std::uint64_t pixel =
            static_cast<std::uint64_t>(y) * static_cast<std::uint64_t>(width()) + x;
        // Each shot takes two hash streams of its own: shot 0 uses 0 and 1, shot 1 uses 2 and 3.
        // Three of the four deviates serve the three channels.
        gaussianPair(mixedHash(recording_.seed, 2 * shotIndex_, pixel), noise[0], noise[1]);
        gaussianPair(mixedHash(recording_.seed, 2 * shotIndex_ + 1, pixel), noise[2], noise[3]);
    }
    const double fullScale = recording_.linear16 ? 65535.0 : 255.0;
    for (int c = 0; c < 3; ++c) {
        const double linear = dim * (*light)[c];
        double level = recording_.linear16 ? fullScale * std::clamp(linear, 0.0, 1.0)
                                           : encodedLevel(linear);
        if (recording_.contrast != 0.0 && !recording_.linear16) {
            level = 255.0 * toneCurve(level / 255.0, recording_.contrast);
        }
        // The noise is added to the encoded level, which can push it past either end. Clamping
        // precedes the cast because a level of -3 would otherwise wrap to 65533.
        out[c] = static_cast<std::uint16_t>(
            std::clamp(std::lround(level + recording_.noiseLevels * noise[c]), 0L,
                       static_cast<long>(fullScale)));
    }
}

}  // namespace mavo
