// The pixel an X server gives a colour in the colormap of a TrueColor visual, worked out in the
// client from the visual's masks and significant bits, so that a painter can set the colour
// without asking the server and waiting for its answer. No X here: the caller reads the visual.
#pragma once

#include <cstdint>
#include <optional>

#include "chart/chart_plan.h"  // PlanColour

namespace mavo {

// What the pixel depends on: the visual's channel masks, its bits_per_rgb (the significant bits
// of a colour specification) and the depth of its pixels.
struct TrueColourVisual {
    unsigned long redMask, greenMask, blueMask;
    int bitsPerRgb;
    int depth;
};

class TrueColourPixels {
public:
    // Empty for a visual whose pixels the server's rule (true_colour_pixel.cpp) is not known to
    // give: a mask that is empty or not one run of bits, masks that overlap or leave bits of the
    // depth over (a 32-bit visual with alpha), bits_per_rgb outside 1..16, a channel with more
    // levels than bits_per_rgb can tell apart.
    static std::optional<TrueColourPixels> forVisual(const TrueColourVisual& visual);

    // The pixel that AllocColor returns for this 16-bit request.
    unsigned long pixel(const PlanColour& colour) const;

    // Where one channel's level sits in a pixel, and its largest level (the mask shifted down).
    struct ChannelField {
        int shift;
        unsigned long maxLevel;
    };

private:
    TrueColourPixels(ChannelField red, ChannelField green, ChannelField blue, int bitsPerRgb)
        : red_(red), green_(green), blue_(blue), bitsPerRgb_(bitsPerRgb) {}

    // The level a 16-bit channel request gets in a channel of the given field.
    std::uint32_t level(unsigned short channel, const ChannelField& field) const;
    // A 16-bit value as the server keeps it: cut to the significant bits, scaled back to 16 bits.
    std::uint32_t resolved(std::uint32_t value) const;
    // Entry `level` of the channel's ramp in the colormap.
    std::uint32_t rampEntry(std::uint32_t level, std::uint32_t maxLevel) const;
    // The first level whose ramp entry is at least `value` (maxLevel + 1 if none is).
    std::uint32_t firstLevelReaching(std::uint32_t value, std::uint32_t maxLevel) const;

    ChannelField red_, green_, blue_;
    int bitsPerRgb_;
};

}  // namespace mavo
