// Interpolation between chart rows.
#include "retardation/colour_at_retardation.h"

#include <cmath>

namespace mavo {

Rgb8 colourAtRetardation(const std::vector<ChartRow>& rows, ColourMode mode, double retardationNm) {
    const double position = retardationNm / kRetardationStepNm;
    const int last = static_cast<int>(rows.size()) - 1;
    if (position <= 0.0) {
        return rows.front().shown;
    }
    // The chart's rows end at 2497.5 nm. Up to 2500 nm the field holds the last row's colour
    // rather than guessing a slope beyond the computed rows: the change over those 2.5 nm is at
    // most a level or two in the pale high orders.
    if (position >= last) {
        return rows.back().shown;
    }
    const int row = static_cast<int>(std::floor(position));
    const double t = position - row;
    if (t == 0.0) {
        return rows[row].shown;
    }
    const Rgb& a = rows[row].rgb;
    const Rgb& b = rows[row + 1].rgb;
    return shownColour(mode, {a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b)});
}

}  // namespace mavo
