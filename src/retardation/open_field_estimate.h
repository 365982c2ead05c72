// The open field of a photograph taken without one: the level of the lamp's light in each channel,
// found as the white that best puts the photograph's colours on the chart's colours, each dimmed
// by a grain's azimuth (never brightened).
#pragma once

#include <cstddef>
#include <vector>

#include "colorimetry/vector3.h"
#include "retardation/retardation_lookup.h"

namespace mavo {

// Pixels sampled from a photograph: each channel's linear light, 1 at the camera's full scale.
// Clipped pixels and those too dark to carry a hue are left out by the caller.
using LinearSamples = std::vector<Vector3>;

struct OpenFieldEstimate {
    Vector3 white;            // each channel's light of the open field, 1 at full scale
    std::size_t colours = 0;  // the distinct colours the estimate weighed
    // How sure it is: the white's level had the brightest grains lain a little off the diagonal
    // or a few more pixels been noise (the level that 95 % and 99.9 % of the samples' weight
    // need), as factors of `white`; whether the cast found lies at the edge of those searched;
    // and the share of the samples' weight brighter than `white` in a channel.
    double leastLevel = 1.0;
    double mostLevel = 1.0;
    bool castAtLimit = false;
    double brighterShare = 0.0;
};

// The estimate from `samples` against the chart `rows` within `limits`. Deterministic: the same
// samples give the same white.
//  - Its colour (the ratios of the channels) makes the samples' hues, at any brightness, nearest
//    to the hues the chart shows, so a colour cast is taken out; among casts that fit alike, the
//    least one.
//  - Its level is the least that lets (nearly) every sample be a row dimmed, never brightened:
//    the brightest grains are taken to lie on the diagonal.
// Throws std::invalid_argument when no sample or no row is left to weigh.
OpenFieldEstimate estimateOpenField(const LinearSamples& samples, const ComparedRows& rows,
                                    const LookupLimits& limits);

}  // namespace mavo
