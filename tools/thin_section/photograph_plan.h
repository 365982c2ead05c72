// One photograph of the simulated section: the light each cell passes (crossed polars at a stage
// angle, the λ-plate in, the analyser out, or the open field), computed once per cell through the
// engine's optics, and each pixel's levels from it: the grain boundaries dark, the vignette, the
// exposure, the camera's encoding, its tone curve and its noise. Or a quartz wedge between
// crossed polars, its light computed once per column.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "colorimetry/vector3.h"
#include "grain_field.h"
#include "retardation/optics.h"
#include "sensor.h"

namespace mavo {

enum class ShotKind {
    crossed,  // between crossed polars
    plate,    // crossed polars with the accessory plate in, slow direction at +45°
    open,     // the lamp itself: the specimen out of the light, the analyser out
    ppl,      // plane-polarised light, the analyser out: each grain passes the lamp
    wedge     // a quartz wedge instead of the section, on the diagonal between crossed polars
};

// The wedge's band: the rows from kWedgeBandTop to kWedgeBandBottom of the height; its
// retardation rises from 0 at column 0 to the top at the last column.
constexpr double kWedgeBandTop = 0.3;
constexpr double kWedgeBandBottom = 0.7;
int wedgeRow(int height);  // the row along the band's middle

// The stage angle θ is the polars turned counter-clockwise against the section, as seen in the
// image: a grain's slow direction lies at τ − θ from the polariser. Usually the polars turn
// together and the photographs stay in register; when the stage itself turns, the section turns
// clockwise by θ in the image, about the pixel at `turnCentre`.
struct StageTurn {
    double x = 0.0;
    double y = 0.0;
};

struct Shot {
    ShotKind kind = ShotKind::crossed;
    double stageDeg = 0.0;
    double plateNm = 530.0;               // with the plate; for the wedge, its top retardation
    std::optional<StageTurn> turnCentre;  // nothing: in register
};

// How the levels are recorded.
struct Recording {
    double exposure = 0.85;   // the open field's linear level at the centre, of full scale
    double vignette = 0.0;    // the light at the corners is 1 − vignette of the centre's, falling with r²
    double noiseLevels = 0.0; // σ of Gaussian noise, in the output's levels
    bool linear16 = false;    // 16-bit levels proportional to light; else 8-bit on the sRGB curve
    double contrast = 0.0;    // the 8-bit levels' tone curve (toneCurve of camera_rendering.h)
    std::uint64_t seed = 1;
};

// The microscope that sees a cell in this shot: its slow direction from the polariser is τ − θ.
Microscope cellMicroscope(const Cell& cell, const Shot& shot);

// The share of the lamp's light the cell passes at each wavelength sample.
SpectralTable cellTransmission(const Cell& cell, const Shot& shot);

// Half a pixel of dark line either side of every boundary, then a one-pixel ramp to the grain.
constexpr double kBoundaryHalfWidthPx = 1.0;
// A grain's interior: its pixels at least this far from every boundary.
constexpr double kInteriorMarginPx = 4.0;
double boundaryFactor(double boundaryPx);

// A linear level of 0..1 as an 8-bit level on the sRGB curve, before rounding (by table).
double encodedLevel(double linear);

class PhotographPlan {
public:
    // `shotIndex` tells the photographs of one section apart in their noise.
    PhotographPlan(const GrainField& field, const Sensor& sensor, const Shot& shot,
                   const Recording& recording, int shotIndex);
    // The levels of the pixel at column x, row y (of 8 or 16 bits).
    void levels(int x, int y, std::uint16_t out[3]) const;
    // The linear levels of a cell's light (of a wedge's column) at the exposure, before vignette
    // and boundaries.
    const Vector3& cellLinear(int cell) const { return cellLinear_[cell]; }
    int width() const { return field_.settings().width; }
    int height() const { return field_.settings().height; }
    const Recording& recording() const { return recording_; }

private:
    const GrainField& field_;
    Recording recording_;
    bool open_;
    bool wedge_;
    int bandTop_ = 0, bandBottom_ = 0;  // the wedge's rows
    int shotIndex_;
    std::optional<StageTurn> turn_;
    double turnCos_ = 1.0, turnSin_ = 0.0;
    std::vector<Vector3> cellLinear_;
    Vector3 outsideLinear_{};  // beyond the section, turned into the field: mounting medium
    double centreX_, centreY_, reachSquared_;
};

}  // namespace mavo
