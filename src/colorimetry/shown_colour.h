// How a display colour in 0..1 becomes the colour a 24-bit TrueColor screen shows: a 16-bit
// request per channel, truncated, of which the screen keeps the top 8 bits. The desktop program's
// painter, the off-screen raster and mavo-chart's chart colours all follow this one rule.
#pragma once

#include "colorimetry/display_conversion.h"
#include "colorimetry/rgb8.h"

namespace mavo {

// 16-bit channel of a display component in 0..1: truncated, so 0.5 gives 32767.
constexpr unsigned short colourChannel(double component) {
    return static_cast<unsigned short>(65535.0 * component);
}

// What a 24-bit TrueColor screen keeps of a 16-bit channel request: its top 8 bits.
constexpr unsigned char trueColourLevel(unsigned short channel) {
    return static_cast<unsigned char>(channel >> 8);
}

// The colour a 24-bit TrueColor screen shows for a display colour.
constexpr Rgb8 shownOnTrueColour(const Rgb& display) {
    return {trueColourLevel(colourChannel(display.r)), trueColourLevel(colourChannel(display.g)),
            trueColourLevel(colourChannel(display.b))};
}

}  // namespace mavo
