// The forward question, "what colour does this specimen show?": its colour under the microscope
// in either colour mode, with CIE XYZ and CIELAB against the illuminant's own white.
#pragma once

#include "colorimetry/colour_difference.h"
#include "colorimetry/display_conversion.h"
#include "colorimetry/rgb8.h"
#include "retardation/chart_rows.h"
#include "retardation/optics.h"

namespace mavo {

struct SeenColour {
    Xyz xyz;     // Y = 1 for the illuminant's light passed whole
    Lab lab;     // against that white
    Rgb rgb;     // the mode's colour, 0..1: encoded sRGB, or the chart's display colour
    Rgb8 shown;  // as a screen or an image shows it
};

// The colour of a specimen of retardation `specimenNm` (per wavelength sample) under `optics`
// (its dispersion is already in the table). In the chart mode the display colour is scaled as the
// chart of the same optics is, so that it is the colour mavo's chart would show. Throws
// std::invalid_argument for a code without a table.
SeenColour seenColour(const RetardationTable& specimenNm, const Optics& optics, ColourMode mode,
                      const Illuminant& illuminant, int observerCode);

}  // namespace mavo
