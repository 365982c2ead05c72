// The legend under a false-colour map, drawn with cairo: the colour scale with its values, and
// the two colours of pixels without a trustworthy answer.
#pragma once

#include <string>
#include <vector>

#include "imaging/vips_library.h"

namespace mavo {

struct LegendScale {
    double lowestNm;
    double highestNm;
    double valuePerNm;      // 1 for nm, 1 / (1000 · thickness) for birefringence
    std::string quantity;   // "retardation (nm)", "birefringence"
};

constexpr int kLegendHeight = 96;

// The legend alone, `width` pixels wide and kLegendHeight high: 8-bit RGB, row by row.
std::vector<unsigned char> legendPixels(int width, const LegendScale& scale);

// `map` (3 bands, 8 bits) with the legend joined below it, as wide as the wider of the two.
VipsHandle withLegend(VipsImage* map, const LegendScale& scale);

}  // namespace mavo
