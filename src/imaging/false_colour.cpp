// Viridis by van der Walt and Smith (matplotlib 1.5, 2015, public domain, CC0), taken at eleven
// evenly spaced points of its 256-entry table; straight lines between them in sRGB.
#include "imaging/false_colour.h"

#include <algorithm>
#include <cmath>

#include "retardation/map_answers.h"

namespace mavo {
namespace {

// Turns a retardation and its flags into a display colour. mapColour settles the cases that have a
// fixed colour first, then places the value in its range, looks it up through viridis and softens
// the result with paled and greyed as the flags ask.
constexpr Rgb8 kViridis[] = {
    {0x44, 0x01, 0x54}, {0x48, 0x24, 0x75}, {0x41, 0x44, 0x87}, {0x35, 0x5f, 0x8d},
    {0x2a, 0x78, 0x8e}, {0x21, 0x91, 0x8c}, {0x22, 0xa8, 0x84}, {0x44, 0xbf, 0x70},
    {0x7a, 0xd1, 0x51}, {0xbd, 0xdf, 0x26}, {0xfd, 0xe7, 0x25},
};
constexpr int kViridisSteps = static_cast<int>(sizeof kViridis / sizeof kViridis[0]) - 1;

unsigned char between(unsigned char from, unsigned char to, double t) {
    // Rounded, since a bare cast would cut fractions off and darken the blend.
    return static_cast<unsigned char>(std::lround(from + (to - from) * t));
}

}  // namespace

Rgb8 viridis(double fraction) {
    const double position = std::clamp(fraction, 0.0, 1.0) * kViridisSteps;
    // A fraction of 0.25 gives position 2.5, halfway between entries 2 and 3. At 1.0 the position
    // is 10, so the step is held at 9 with t = 1, which keeps `to` inside the table.
    const int step = std::min(static_cast<int>(position), kViridisSteps - 1);
    const double t = position - step;
    const Rgb8& from = kViridis[step];
    const Rgb8& to = kViridis[step + 1];
    return {between(from.red, to.red, t), between(from.green, to.green, t),
            between(from.blue, to.blue, t)};
}

Rgb8 paled(const Rgb8& colour) {
    const auto half = [](unsigned char level) {
        // Black's 0 becomes 128 and 255 stays 255.
        return static_cast<unsigned char>((level + 256) / 2);
    };
    return {half(colour.red), half(colour.green), half(colour.blue)};
}

Rgb8 greyed(const Rgb8& colour) {
    const auto half = [](unsigned char level) {
        return static_cast<unsigned char>((level + kDoubtfulColour.red + 1) / 2);
    };
    return {half(colour.red), half(colour.green), half(colour.blue)};
}

Rgb8 mapColour(double retardationNm, unsigned flags, double lowestNm, double highestNm) {
    // NaN must be caught before viridis, where it would reach a conversion to int.
    if (std::isnan(retardationNm)) {
        return kNoAnswerColour;
    }
    if ((flags & kUnlikePixel) != 0) {
        return kDoubtfulColour;
    }
    const double span = highestNm - lowestNm;
    // A range without width has nothing to divide by, so its values get the lowest colour.
    Rgb8 colour = viridis(span > 0.0 ? (retardationNm - lowestNm) / span : 0.0);
    if ((flags & kLowerBoundPixel) != 0) {
        colour = paled(colour);
    }
    return (flags & kAmbiguousPixel) != 0 ? greyed(colour) : colour;
}

}  // namespace mavo
