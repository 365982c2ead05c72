// A camera calibrated from one photograph of a quartz wedge on the diagonal between crossed
// polars: along the wedge the retardation rises evenly from 0 to a top that is not known, and
// the colours it passes are the chart's. The top is found by a search over one number; for each
// top tried, the camera's channels (each a sensitivity of smooth bumps over the visible, held
// smooth) and its tone curve are fitted in turn (least squares; the curve's knots by least
// squares, kept rising).
#pragma once

#include <vector>

#include "colorimetry/interference.h"
#include "retardation/chart_rows.h"
#include "colorimetry/vector3.h"
#include "retardation/camera_calibration.h"

namespace mavo {

// The tops searched, in nm: a quartz wedge reaches three to five orders.
constexpr double kLeastWedgeTopNm = 200.0;
constexpr double kMostWedgeTopNm = 6000.0;
// A line along a wedge needs this many samples at least.
constexpr int kLeastWedgeSamples = 24;

struct WedgeFit {
    CameraChannels channels{};  // per unit of the lamp's power, the lamp's Σ S·ȳ being 1
    std::vector<double> toneKnots;
    double topNm = 0.0;
    double meanDeltaE = 0.0;     // between each sample and the colour the fit gives it
    double largestDeltaE = 0.0;
};

// Whether any sample's brightest channel reaches a tenth of full scale.
bool anyLight(const std::vector<Vector3>& levels);

// Whether the line begins dark, as a wedge's thin end is between crossed polars: the first
// samples' brightest channel on average below a fifth of the brightest sample's.
bool beginsDark(const std::vector<Vector3>& levels);

// The fit of `levels`, the photograph's levels (0..1 of full scale) at evenly spaced places from
// the wedge's thin end to its thick end, at least kLeastWedgeSamples; `flat`: the open field's
// levels at the same places, or none (empty). `lamp`: the lamp's power (its CIE table). The dE*ab
// are between the levels and the fit's, both read as sRGB.
WedgeFit fitWedge(const std::vector<Vector3>& levels, const std::vector<Vector3>& flat,
                  const SpectralTable& lamp);

}  // namespace mavo
