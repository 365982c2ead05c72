// A line across a photograph answered sample by sample as map answers its pixels, and fitted as a
// path of retardations that never decreases along it (retardation_profile.h): what mavo-chart
// profile prints and plots, and what mavo-view draws for a line dragged across the photograph.
#pragma once

#include <cstddef>
#include <vector>

#include "imaging/field_pixels.h"
#include "retardation/chart_rows.h"
#include "retardation/profile_sample.h"

namespace mavo {

// The fit keeps one choice per row and sample (4 bytes each: 20000 samples are 80 MB) and the
// costs at every row (8 bytes each: 160 MB more), 240 MB in all.
constexpr int kLargestProfileSamples = 20000;

// The pixels of the line from `from` to `to`, one per step along its longer side.
std::vector<PixelPoint> pointsAlong(const PixelPoint& from, const PixelPoint& to);

struct PhotoProfile {
    std::vector<ProfileSample> samples;  // the samples fitted, in order along the line
    std::size_t dark = 0;        // samples left out: too dark to carry a hue
    std::size_t clipped = 0;
    std::size_t lowerBound = 0;  // flagged lower-bound by map and read in the first order by the fit
    double meanMisfit = 0.0;     // the fit's mean ΔE*ab (a grey read by its brightness: its lightness)
};

// The profile of the samples `along` (every one within the field), answered with `rows` (the chart
// without the plate) and `question`. Throws std::invalid_argument when every sample is dark or
// no row lies within the limits, ReadError when a read fails.
PhotoProfile profileAlong(const MapSources& sources, const std::vector<ChartRow>& rows,
                          const MapQuestion& question, const std::vector<PixelPoint>& along);

}  // namespace mavo
