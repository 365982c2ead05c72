// The TrueColor pixel rule without a server: what it must agree with on the common 24-bit screen,
// and the visuals it refuses to describe (the x11 tests compare it with real servers).
#include <gtest/gtest.h>

#include "chart/chart_plan.h"
#include "chart/true_colour_pixel.h"

namespace mavo {
namespace {

// On a 24-bit screen with 8 significant bits a channel keeps its top 8 bits, the level that the
// export's raster also shows; every 16-bit value, in every channel.
TEST(TrueColourPixels, TwentyFourBitScreensKeepTheTopEightBits) {
    const auto pixels = TrueColourPixels::forVisual({0xff0000, 0x00ff00, 0x0000ff, 8, 24});
    ASSERT_TRUE(pixels.has_value());
    for (unsigned value = 0; value <= 65535; ++value) {
        const auto v = static_cast<unsigned short>(value);
        const unsigned long level = trueColourLevel(v);
        ASSERT_EQ(pixels->pixel({v, 0, 0}), level << 16) << value;
        ASSERT_EQ(pixels->pixel({0, v, 0}), level << 8) << value;
        ASSERT_EQ(pixels->pixel({0, 0, v}), level) << value;
    }
}

TEST(TrueColourPixels, ExtremesAreTheEmptyAndTheFullPixel) {
    const TrueColourVisual visuals[] = {
        {0xf800, 0x07e0, 0x001f, 8, 16},
        {0x7c00, 0x03e0, 0x001f, 8, 15},
        {0x3ff00000, 0xffc00, 0x3ff, 10, 30},
        {0x0000ff, 0x00ff00, 0xff0000, 8, 24},  // blue first, as some screens order them
        {0x3f, 0xfc0, 0x3f000, 6, 18},
    };
    for (const TrueColourVisual& visual : visuals) {
        SCOPED_TRACE(::testing::Message() << std::hex << visual.redMask << " " << visual.greenMask << " "
                                          << visual.blueMask << std::dec << " bits " << visual.bitsPerRgb);
        const auto pixels = TrueColourPixels::forVisual(visual);
        ASSERT_TRUE(pixels.has_value());
        EXPECT_EQ(pixels->pixel({0, 0, 0}), 0u);
        EXPECT_EQ(pixels->pixel({65535, 65535, 65535}), visual.redMask | visual.greenMask | visual.blueMask);
        EXPECT_EQ(pixels->pixel({65535, 0, 0}), visual.redMask);
        EXPECT_EQ(pixels->pixel({0, 65535, 0}), visual.greenMask);
        EXPECT_EQ(pixels->pixel({0, 0, 65535}), visual.blueMask);
    }
}

TEST(TrueColourPixels, RefusesVisualsTheRuleDoesNotDescribe) {
    const struct {
        TrueColourVisual visual;
        const char* why;
    } cases[] = {
        {{0xff0000, 0x00ff00, 0x0000ff, 8, 32}, "alpha bits left over"},
        {{0xff0000, 0x00ff00, 0x0000f0, 8, 24}, "bits of the depth unused"},
        {{0xff0000, 0x00ff00, 0x00ff0f, 8, 24}, "a mask with a gap"},
        {{0xff0000, 0x00ff00, 0x0000ff, 8, 16}, "masks beyond the depth"},
        {{0xff0000, 0xffff00, 0x0000ff, 8, 24}, "overlapping masks"},
        {{0xffff00, 0x000000, 0x0000ff, 8, 24}, "an empty mask"},
        {{0xff0000, 0x00ff00, 0x0000ff, 0, 24}, "no significant bits"},
        {{0xff0000, 0x00ff00, 0x0000ff, 17, 24}, "more significant bits than a request has"},
        {{0x3ff00000, 0xffc00, 0x3ff, 8, 30}, "more levels than significant bits"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(TrueColourPixels::forVisual(c.visual).has_value()) << c.why;
    }
}

}  // namespace
}  // namespace mavo
