// The colormap of a TrueColor visual is fixed: per channel, a ramp of one entry per level of the
// channel's mask. The X.Org server (its mi and dix colormap code, which Xorg, Xvfb, Xephyr and
// Xwayland share) answers AllocColor in three steps, each in unsigned integer arithmetic:
//
//   1. each 16-bit channel v is cut to the visual's b = bits_per_rgb significant bits and
//      scaled back: r = (v >> (16 - b)) * 65535 / (2^b - 1);
//   2. entry i of a channel whose largest level is m was made the same way from i * 65535 / m:
//      e(i) = (((i * 65535 / m) >> (16 - b)) * 65535) / (2^b - 1);
//   3. the level is the i whose entry lies nearest r, the lowest such i on a tie, and the pixel
//      puts each channel's level under its mask.
//
// The x11 tests hold this against the server's own answers, pixel for pixel, on screens of depth
// 15, 16, 24 and 30.
#include "chart/true_colour_pixel.h"

#include <cstdint>

namespace mavo {

namespace {

constexpr int kRequestBits = 16;  // a colour request's channels are 16 bits wide

// The field of a mask: empty unless the mask is one run of set bits.
std::optional<TrueColourPixels::ChannelField> fieldOf(unsigned long mask) {
    if (mask == 0) {
        return std::nullopt;
    }
    const int shift = __builtin_ctzl(mask);
    const unsigned long levels = mask >> shift;
    if ((levels & (levels + 1)) != 0) {  // a gap in the run
        return std::nullopt;
    }
    return TrueColourPixels::ChannelField{shift, levels};
}

}  // namespace

std::optional<TrueColourPixels> TrueColourPixels::forVisual(const TrueColourVisual& visual) {
    const auto red = fieldOf(visual.redMask);
    const auto green = fieldOf(visual.greenMask);
    const auto blue = fieldOf(visual.blueMask);
    if (!red || !green || !blue || visual.bitsPerRgb < 1 || visual.bitsPerRgb > kRequestBits ||
        visual.depth < 1 || visual.depth > 32) {
        return std::nullopt;
    }
    const bool overlap = (visual.redMask & visual.greenMask) != 0 ||
                         (visual.redMask & visual.blueMask) != 0 ||
                         (visual.greenMask & visual.blueMask) != 0;
    // The masks must fill the depth exactly. Where they leave bits over (an alpha channel), the
    // server sets those too, a rule these tests have no screen to check.
    const unsigned long depthBits = visual.depth == 32 ? 0xffffffffUL : (1UL << visual.depth) - 1;
    if (overlap || (visual.redMask | visual.greenMask | visual.blueMask) != depthBits) {
        return std::nullopt;
    }
    // A channel with more levels than significant bits has a ramp that repeats entries, where the
    // server's choice among equals is again something no screen here can show; none is known to
    // exist. With at most as many levels, every entry is distinct and the ramp rises strictly.
    const unsigned long significantLevels = (1UL << visual.bitsPerRgb) - 1;
    if (red->maxLevel > significantLevels || green->maxLevel > significantLevels ||
        blue->maxLevel > significantLevels) {
        return std::nullopt;
    }
    return TrueColourPixels(*red, *green, *blue, visual.bitsPerRgb);
}

// Every product below is at most 65535 * 65535, so 32 bits hold it, and 32-bit division is the
// cheaper kind: a paint works out 3000 levels.
std::uint32_t TrueColourPixels::resolved(std::uint32_t value) const {
    const std::uint32_t significant = (1U << bitsPerRgb_) - 1;
    return (value >> (kRequestBits - bitsPerRgb_)) * 65535 / significant;
}

std::uint32_t TrueColourPixels::rampEntry(std::uint32_t level, std::uint32_t maxLevel) const {
    return resolved(level * 65535 / maxLevel);
}

std::uint32_t TrueColourPixels::firstLevelReaching(std::uint32_t value, std::uint32_t maxLevel) const {
    // Start where a straight ramp would put it and walk to it: a step or two, since the entries
    // lie within a level of that line; exact wherever it starts, since the ramp only rises.
    std::uint32_t level = value * maxLevel / 65535;
    while (level > 0 && rampEntry(level - 1, maxLevel) >= value) {
        --level;
    }
    while (level <= maxLevel && rampEntry(level, maxLevel) < value) {
        ++level;
    }
    return level;
}

std::uint32_t TrueColourPixels::level(unsigned short channel, const ChannelField& field) const {
    const auto maxLevel = static_cast<std::uint32_t>(field.maxLevel);
    if (maxLevel == (1U << bitsPerRgb_) - 1) {
        // A channel as wide as the significant bits (24- and 30-bit screens): entry i is what the
        // request i << (16 - b) resolves to, since i * 65535 / (2^b - 1) lies in the same step of
        // 2^(16 - b), so the nearest entry is the request's own significant bits.
        return channel >> (kRequestBits - bitsPerRgb_);
    }
    const std::uint32_t target = resolved(channel);
    const std::uint32_t above = firstLevelReaching(target, maxLevel);
    if (above == 0) {
        return 0;
    }
    // The entry below is taken when it is nearer, or as near: the lower level wins a tie.
    const std::uint32_t below = rampEntry(above - 1, maxLevel);
    if (above <= maxLevel && rampEntry(above, maxLevel) - target < target - below) {
        return above;
    }
    return above - 1;
}

unsigned long TrueColourPixels::pixel(const PlanColour& colour) const {
    return static_cast<unsigned long>(level(colour.red, red_)) << red_.shift |
           static_cast<unsigned long>(level(colour.green, green_)) << green_.shift |
           static_cast<unsigned long>(level(colour.blue, blue_)) << blue_.shift;
}

}  // namespace mavo
