// On TrueColor screens of several depths the painter works out pixels itself. Those pixels must be
// the server's own: the server's AllocColor answers for a table of requests are compared with the
// client's, and a chart painted into a window reads back as the same chart painted by allocating
// every colour.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "mavo/chart_dialog.h"
#include "chart/chart_plan.h"
#include "mavo/painter.h"
#include "chart/true_colour_pixel.h"
#include "mavo/chart_state.h"
#include "colorimetry/illuminant_choices.h"
#include "colorimetry/interference.h"
#include "support/allocating_painter.h"
#include "support/x_server.h"

namespace mavo {
namespace {

using testing::allocatedPixel;
using testing::XServer;

// A private Xvfb with the given depth, or none (with the reason) if Xvfb does not offer it.
std::unique_ptr<XServer> serverOfDepth(int depth, std::string& why) {
    // A server that cannot start throws; turning that into a null result and a reason lets the
    // fixture skip the depth instead of failing.
    try {
        auto server = std::make_unique<XServer>(
            testing::XServerOptions{"1280x1200x" + std::to_string(depth), false});
        // A server may start with another depth than the one asked for, and the test would then
        // report on the wrong screen.
        if (DefaultDepth(server->display(), 0) != depth) {
            why = "Xvfb gave depth " + std::to_string(DefaultDepth(server->display(), 0));
            return nullptr;
        }
        return server;
    } catch (const std::runtime_error& error) {
        why = std::string("Xvfb offers no screen of depth ") + std::to_string(depth) + ": " + error.what();
        return nullptr;
    }
}

std::optional<TrueColourPixels> clientPixels(Display* display) {
    const Visual* visual = DefaultVisual(display, 0);
    // Pixels can be computed from channel masks only on TrueColor; on a colormapped visual they
    // depend on the map's contents.
    if (visual->c_class != TrueColor) {
        return std::nullopt;
    }
    return TrueColourPixels::forVisual({visual->red_mask, visual->green_mask, visual->blue_mask,
                                        visual->bits_per_rgb, DefaultDepth(display, 0)});
}

// Requests at the edges of a 16-bit channel and of its top 8 bits, in every combination.
std::vector<PlanColour> edgeCombinations() {
    // Pairs on both sides of a change: 255 and 256 differ in the top byte, as do 65279 (0xfeff)
    // and 65280 (0xff00). Thirteen values in three channels make 2197 requests.
    const unsigned short values[] = {0, 1, 127, 128, 255, 256, 257, 32767, 32768, 65279, 65280, 65534, 65535};
    std::vector<PlanColour> colours;
    for (unsigned short red : values) {
        for (unsigned short green : values) {
            for (unsigned short blue : values) {
                colours.push_back({red, green, blue});
            }
        }
    }
    return colours;
}

// The engine's rows for every illuminant the program offers, every seventh row.
std::vector<PlanColour> chartRows() {
    std::vector<PlanColour> colours;
    for (const IlluminantChoice& choice : illuminantChoices) {
        // The three steps run in this order, each on what the one before left in shared state, and
        // the result ends in displayRows. The next illuminant overwrites it, so the rows are
        // copied out first.
        weightColorMatching(choice.code, 1);
        sumTristimulusRows();
        convertAndNormalize();
        for (int row = 0; row < kRetardationSteps; row += 7) {
            colours.push_back(planColour(displayRows[row]));
        }
    }
    return colours;
}

// Every value of every channel once: red rising, green falling, blue half a turn on.
std::vector<PlanColour> everyChannelValue() {
    std::vector<PlanColour> colours;
    // The counter must be wider than 16 bits: an unsigned short would wrap from 65535 to 0 and the
    // loop would not end.
    for (unsigned value = 0; value <= 65535; ++value) {
        // Value 40000 gives green 25535 and blue 72768 - 65536 = 7232. Each channel still takes
        // every value once, but they differ from one another, so mixed-up channels show.
        colours.push_back({static_cast<unsigned short>(value), static_cast<unsigned short>(65535 - value),
                           static_cast<unsigned short>((value + 32768) & 0xffff)});
    }
    return colours;
}

class TrueColourScreen : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        std::string why;
        server = serverOfDepth(GetParam(), why);
        if (!server) {
            // Skipping in SetUp also keeps the test body from running, so the bodies may use
            // server without a null check.
            GTEST_SKIP() << why;
        }
    }
    std::unique_ptr<XServer> server;
};

TEST_P(TrueColourScreen, ClientPixelsAreTheServersAllocations) {
    Display* display = server->display();
    const std::optional<TrueColourPixels> pixels = clientPixels(display);
    ASSERT_TRUE(pixels.has_value()) << "the default visual of a depth " << GetParam()
                                    << " Xvfb is TrueColor with masks filling the depth";
    const struct {
        const char* what;
        std::vector<PlanColour> colours;
    } tables[] = {
        {"channel edges in combination", edgeCombinations()},
        {"chart rows", chartRows()},
        {"every channel value", everyChannelValue()},
    };
    for (const auto& table : tables) {
        SCOPED_TRACE(table.what);
        int mismatches = 0;
        for (const PlanColour& colour : table.colours) {
            const unsigned long server = allocatedPixel(display, colour);
            const unsigned long client = pixels->pixel(colour);
            // The counter rises only when the pixels differ, since the right side of && is not
            // evaluated otherwise. Ten differences are printed, but all are counted for the check
            // below.
            if (server != client && ++mismatches <= 10) {
                ADD_FAILURE() << "request " << colour.red << "," << colour.green << "," << colour.blue
                              << ": server 0x" << std::hex << server << ", client 0x" << client;
            }
        }
        EXPECT_EQ(mismatches, 0) << "of " << table.colours.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, TrueColourScreen, ::testing::Values(24, 16, 15, 30),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Names the instances depth24 and so on; test names may contain only
                             // letters, digits and underscores, and must be unique.
                             return "depth" + std::to_string(info.param);
                         });

// The chart of the default illuminant painted into a mapped window, read back with XGetImage.
class ChartInAWindow : public TrueColourScreen {
protected:
    // A plain function pointer accepts only lambdas without captures, so both ways of painting get
    // their display, window and colours from globals.
    std::vector<unsigned long> paintAndRead(void (*paint)()) {
        Display* display = server->display();
        // The mask keeps the background within the screen's depth: at 16 bits it is 0xffff, which
        // leaves 0x1234 whole. Clearing to the same background before each paint removes the
        // previous chart and makes places neither painter touches compare equal.
        XSetWindowBackground(display, window, 0x1234 & ((1UL << GetParam()) - 1));
        XClearWindow(display, window);
        paint();
        XSync(display, False);
        // Reading a window fails unless it is mapped and lies wholly on the screen, which is why
        // the test maps it at 0, 0.
        XImage* image = XGetImage(display, window, 0, 0, kCanvasWidth, kCanvasHeight, AllPlanes, ZPixmap);
        std::vector<unsigned long> pixels;
        for (int y = 0; y < kCanvasHeight; ++y) {
            for (int x = 0; x < kCanvasWidth; ++x) {
                // Stored row by row, so the pixel at x, y has the index y * kCanvasWidth + x that
                // the test uses.
                pixels.push_back(XGetPixel(image, x, y));
            }
        }
        XDestroyImage(image);
        return pixels;
    }
    Window window = 0;
};

TEST_P(ChartInAWindow, ReadsBackAsTheChartPaintedByAllocatingEachColour) {
    Display* display = server->display();
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kCanvasWidth, kCanvasHeight, 0, 0, 0);
    XMapWindow(display, window);
    // The map request must be carried out before painting, because what is drawn into an unmapped
    // window is lost.
    XSync(display, False);
    canvasDisplay = display;
    canvasWindow = window;
    canvasGC = XCreateGC(display, window, 0, nullptr);
    // Fills displayRows for the default illuminant; this must come before painting, as
    // drawColorRows takes its colours from there.
    weightColorMatching(defaultIlluminant().code, 1);
    sumTristimulusRows();
    convertAndNormalize();

    const std::vector<unsigned long> painted = paintAndRead([] {
        drawColorRows(0, kRetardationSteps - 1, 0, kBandWidth);
        drawChartOverlay();
    });
    const std::vector<unsigned long> allocated = paintAndRead(testing::paintAllocatingEachColour);
    // Released before the assertions, since a failing ASSERT leaves the function at once.
    XFreeGC(display, canvasGC);
    canvasGC = nullptr;

    // Compares a point on row 500 of the band with the top left corner. Without this, two paints
    // that both drew nothing would agree and the test would pass.
    ASSERT_NE(allocated[(kRowTop + 500) * kCanvasWidth + 100], allocated[0]) << "the reference drew the band";
    for (int y = 0; y < kCanvasHeight; ++y) {
        for (int x = 0; x < kCanvasWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kCanvasWidth + x;
            ASSERT_EQ(painted[i], allocated[i]) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ChartInAWindow, ::testing::Values(24, 16),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "depth" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace mavo
