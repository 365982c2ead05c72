// The 1000 rows of a chart, 0 nm to 2497.5 nm in steps of 2.5 nm, in the colours of either mode:
// the program's own chart colours or the faithful sRGB rendering.
#pragma once

#include <vector>

#include "colorimetry/display_conversion.h"
#include "colorimetry/illuminant.h"
#include "colorimetry/interference.h"
#include "colorimetry/rgb8.h"
#include "colorimetry/shown_colour.h"
#include "colorimetry/spectral_tables.h"
#include "retardation/optics.h"

namespace mavo {

enum class ColourMode { chart, srgb };

struct ChartRow {
    double retardationNm;
    // chart: the engine's tristimulus sums and display colour (0..1), as the program draws them;
    // srgb: XYZ with Y = 1 for the illuminant, and the sRGB-encoded colour (0..1).
    Xyz xyz;
    Rgb rgb;
    Rgb8 shown;  // the 8-bit colour on a 24-bit screen or in the image
};

// A row colour in 0..1 at 8 bits, the way the mode makes a row's shown colour: the chart's top
// 8 bits of the 16-bit screen request, the encoded sRGB rounded.
Rgb8 shownColour(ColourMode mode, const Rgb& colour);

// The weighting a mode computes with: the chart's own illuminant tables, or the CIE definitions
// of the illuminants for the colours an eye sees (a lamp's power in both). Throws
// std::invalid_argument for a code without a table.
WeightedCmf modeWeighting(ColourMode mode, const Illuminant& illuminant, int observerCode);

// The sums X, Y, Z of every row under `optics`: a row's retardation is its nominal one, at
// 589.3 nm when the specimen disperses. The classic chart's optics give the engine's own sums.
// Throws std::invalid_argument for a dispersion without birefringence at 589.3 nm.
TristimulusRows chartSums(const WeightedCmf& weighted, const Optics& optics);

// Runs the engine for the illuminant and observer (which must have tables) and gives every
// row in the mode's colours, under the classic chart's optics unless others are given.
std::vector<ChartRow> computeChartRows(ColourMode mode, const Illuminant& illuminant, int observerCode,
                                       const Optics& optics = {});

// A camera's red, green and blue sensitivities at each wavelength sample.
using CameraChannels = ObserverTable;

// The rows as a camera records them under the CIE definition of `illuminant` (or its lamp):
// each channel's response Σ T·lamp·sensitivity as a share of the open field's (the lamp's colour
// and the white balance drop out), linear. `xyz` holds the channels' sums, `rgb` the shares on the
// sRGB curve and `shown` them at 8 bits, so that a photograph in the camera's linear channels,
// divided by its open field, is compared with them as an eye's is with the srgb rows. Throws
// std::invalid_argument for a code without a CIE table or a camera blind to the lamp in a channel.
std::vector<ChartRow> computeCameraRows(const CameraChannels& camera, const Illuminant& illuminant,
                                        const Optics& optics = {});

}  // namespace mavo
