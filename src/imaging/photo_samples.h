// A photograph's pixels sampled on an even grid, for what is judged from the whole picture: the
// open field's light, and whether the picture can be one taken between crossed polars at all.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "imaging/photograph.h"
#include "retardation/open_field_estimate.h"
#include "retardation/pixel_calibration.h"

namespace mavo {

// At most about this many pixels are sampled.
constexpr double kMostSamples = 65536.0;

// Every pixel of the grid: its linear light (1 at full scale) and whether the camera clipped it.
struct GridSamples {
    LinearSamples linear;
    std::vector<bool> clipped;
};

// The grid's pixels of `photograph`, their levels read through `curve`, top to bottom. Reads
// `photograph` once: it cannot be read again.
GridSamples sampleGrid(const Photograph& photograph, LevelCurve curve);

// Each channel's light below which nearly every pixel of the grid lies (99 %), so that a few specks
// of glare do not set it; nothing where a channel is dark throughout.
std::optional<Vector3> brightestOfGrid(const GridSamples& grid);

// The samples that can carry a hue: neither clipped nor darker than kLeastHueLuminance.
LinearSamples hueSamples(const GridSamples& grid);

// Why the picture cannot be a thin section between crossed polars, in words for a warning, or
// nothing when it can be. Between crossed polars, grains near extinction and the boundaries
// between grains are dark, and the colours differ from grain to grain; so a picture of one colour
// throughout, or one whose darker parts are nearly as bright and as colourless as its brightest
// (an open field, a photograph with the analyser out), is named. Each channel is taken relative
// to its own brightest, so that a cast changes nothing.
std::optional<std::string> notBetweenCrossedPolars(const GridSamples& grid);

}  // namespace mavo
