// The painter drawing into a pixmap on a 24-bit TrueColor Xvfb: exact positions and colours.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>
#include <set>
#include <utility>

#include "mavo/chart_dialog.h"
#include "chart/notice_image.h"
#include "mavo/painter.h"
#include "mavo/chart_state.h"
#include "support/windows.h"
#include "support/x_server.h"

namespace mavo {
namespace {

using testing::Pixels;
using testing::XServer;

// Points the painter's canvas globals at an off-screen pixmap and compares the pixels it leaves
// there with expected colours. Before each test the fixture makes a new pixmap, floods it with
// this fill and loads displayRows with a known gradient, so a pixel that still has the fill was
// not painted. Tests then draw, take a copy through read() and check it, mostly on both sides of
// an edge. The X server is shared by the whole suite, while the pixmap and graphics context last
// for one test.
constexpr uint32_t kUntouched = 0x123456;  // the pixmap's fill before painting
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xffffff;

// What a 24-bit TrueColor server shows for a display colour.
uint32_t screenColour(const Rgb& rgb) {
    // Packed as 0xRRGGBB, the form the pixels are compared in: channels 0, 0x7f and 0xff give
    // 0x007fff.
    const Rgb8 shown = shownOnTrueColour(rgb);
    return static_cast<uint32_t>(shown.red) << 16 | static_cast<uint32_t>(shown.green) << 8 | shown.blue;
}

class Painter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<XServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        Display* display = server->display();
        // Drawing requests accept a pixmap wherever they accept a window, and a pixmap keeps its
        // contents without being mapped. The size leaves a margin on all sides of the band at x 50
        // to 449, y 20 to 1019, so that stray drawing shows.
        pixmap = XCreatePixmap(display, DefaultRootWindow(display), 570, 1100, 24);
        canvasDisplay = display;
        canvasWindow = pixmap;
        canvasGC = XCreateGC(display, pixmap, 0, nullptr);
        XSetForeground(display, canvasGC, kUntouched);
        XFillRectangle(display, pixmap, canvasGC, 0, 0, 570, 1100);
        // A band of distinct colours, none of them black or white.
        for (int i = 0; i < kRetardationSteps; ++i) {
            // Red and green move by only 0.0008 a row, about a fifth of an 8-bit step, so
            // neighbours could look alike. Blue changes by at least 0.1 between neighbours, which
            // makes a shift by one row visible.
            displayRows[i] = {0.1 + 0.8 * i / 999.0, 0.9 - 0.8 * i / 999.0, 0.25 + (i % 7) * 0.1};
        }
    }
    void TearDown() override {
        XFreeGC(canvasDisplay, canvasGC);
        XFreePixmap(canvasDisplay, pixmap);
        canvasGC = nullptr;
    }
    Pixels read() {
        // Sends the queued drawing and waits until the server has carried it out; False leaves
        // received events in the queue.
        XSync(canvasDisplay, False);
        return Pixels(canvasDisplay, pixmap, 570, 1100);
    }

    static std::unique_ptr<XServer> server;
    Pixmap pixmap = 0;
};
std::unique_ptr<XServer> Painter::server;

// Rows outside the table end the process at once, before anything is drawn.
TEST_F(Painter, RowsOutsideTheTableAreRefused) {
    // One range starts too low, one ends one row too far, one lies wholly below the table, and one
    // starts on the last valid row but runs past it.
    const std::pair<int, int> ranges[] = {{-1, 10}, {0, 1000}, {-5, -1}, {999, 1000}};
    for (const auto& [first, last] : ranges) {
        SCOPED_TRACE(::testing::Message() << first << " to " << last);
        // The call runs in a child process whose stderr is matched against the text, so this
        // process survives to try the next range.
        EXPECT_DEATH(drawColorRows(first, last, 0, 400), "outside 0 to 999");
    }
    // The first pixel of row 0, where a run starting at row 0 would begin.
    EXPECT_EQ(read().at(50, 20), kUntouched);
}

TEST_F(Painter, EachRowIsOneLineAtItsPlace) {
    drawColorRows(0, 999, 0, 400);
    const Pixels pixels = read();
    for (int i = 0; i < 1000; ++i) {
        const uint32_t expected = screenColour(displayRows[i]);
        // The first two columns, one in the middle and the last: 400 columns from x 50 end at x
        // 449. The checks at 49 and 450 then pin both edges.
        for (int x : {50, 51, 250, 449}) {
            ASSERT_EQ(pixels.at(x, 20 + i), expected) << "row " << i << " x " << x;
        }
        ASSERT_EQ(pixels.at(49, 20 + i), kUntouched) << "row " << i;
        ASSERT_EQ(pixels.at(450, 20 + i), kUntouched) << "row " << i;
    }
    for (int x = 0; x < 570; ++x) {
        ASSERT_EQ(pixels.at(x, 19), kUntouched);
        ASSERT_EQ(pixels.at(x, 1020), kUntouched);
    }
}

TEST_F(Painter, OffsetAndWidthPlaceTheRun) {
    drawColorRows(5, 7, 10, 100);
    const Pixels pixels = read();
    for (int y = 0; y < 1100; ++y) {
        for (int x = 0; x < 570; ++x) {
            // Row 5 lies at y 20 + 5 = 25 and row 7 at 27; offset 10 starts the run at x 50 + 10 =
            // 60, and 100 columns end at 159.
            const bool inRun = y >= 25 && y <= 27 && x >= 60 && x <= 159;
            ASSERT_EQ(pixels.at(x, y), inRun ? screenColour(displayRows[y - 20]) : kUntouched)
                << x << "," << y;
        }
    }
}

TEST_F(Painter, FirstAfterLastDrawsNothing) {
    // In {1, -1} the last row is also outside the table, yet the call returns instead of ending
    // the process: an empty run is accepted before its bounds matter.
    for (auto [first, last] : {std::pair{5, 4}, std::pair{999, 0}, std::pair{1, -1}}) {
        drawColorRows(first, last, 0, 400);
    }
    const Pixels pixels = read();
    for (int y = 0; y < 1100; ++y) {
        for (int x = 0; x < 570; ++x) {
            ASSERT_EQ(pixels.at(x, y), kUntouched) << x << "," << y;
        }
    }
}

TEST_F(Painter, ChannelsAreTruncatedNotRounded) {
    struct Case {
        Rgb rgb;
        uint32_t pixel;
    };
    // 0.5 gives 32767 (0x7fff), whose top byte is 0x7f; rounding would give 32768 and 0x80.
    const Case cases[] = {{{0, 0.5, 1.0}, 0x007fff}, {{1.0, 0, 0.5}, 0xff007f}, {{0.5, 1.0, 0}, 0x7fff00}};
    for (int i = 0; i < 3; ++i) {
        displayRows[i] = cases[i].rgb;
    }
    drawColorRows(0, 2, 0, 400);
    const Pixels pixels = read();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pixels.at(100, 20 + i), cases[i].pixel) << "row " << i;
    }
}

TEST_F(Painter, OverlayCoversTheBandAsDrawnInOrder) {
    drawColorRows(0, 999, 0, 400);
    // Has to follow the rows, which would otherwise paint over the lines inside the band.
    drawChartOverlay();
    const Pixels pixels = read();
    // Turns a y back into its row, so it is valid only for y 20 to 1019.
    auto band = [](int y) { return screenColour(displayRows[y - 20]); };
    struct Case {
        int x, y;
        uint32_t expected;
        const char* what;
    };
    // Grid lines fall at y 20 + 40n, and every fifth is doubled: row 200 (y 220) has a second line
    // at 221, row 240 (y 260) has none. At y 1020 grid and frame meet, and white shows that the
    // frame comes later. The order marks lie 220, 440, 661 and 881 below y 20, unequal steps
    // because a fractional spacing is cut to whole pixels.
    const Case table[] = {
        {100, 19, kWhite, "frame top"},
        {100, 20, kBlack, "grid line over row 0"},
        {100, 21, kBlack, "doubled line over row 1"},
        {100, 22, band(22), "row 2 shows"},
        {100, 60, kBlack, "grid line every 40 rows"},
        {100, 220, kBlack, "grid line at row 200"},
        {100, 221, kBlack, "doubled line at row 201"},
        {100, 222, band(222), "row 202 shows"},
        {100, 261, band(261), "no doubled line at row 241"},
        {100, 1019, band(1019), "last row shows"},
        {100, 1020, kWhite, "frame bottom over the last grid line"},
        {100, 1021, kBlack, "doubled line below the band"},
        {50, 500, kWhite, "frame left over the vertical"},
        {150, 500, kBlack, "vertical"},
        {250, 500, kBlack, "vertical"},
        {350, 500, kBlack, "vertical"},
        {450, 500, kWhite, "frame right over the vertical"},
        {550, 500, kBlack, "vertical right of the mark strip"},
        {449, 501, band(501), "band's last column"},
        {500, 240, kWhite, "first order mark"},
        {500, 460, kWhite, "second order mark, truncated"},
        {500, 461, kUntouched, "not rounded up"},
        {500, 681, kWhite, "third order mark"},
        {500, 901, kWhite, "fourth order mark, truncated"},
        {500, 902, kUntouched, "not rounded up"},
        {550, 240, kWhite, "mark ends on the strip's right vertical"},
        {500, 20, kUntouched, "grid stays inside the band"},
        {551, 240, kUntouched, "mark ends at x 550"},
    };
    for (const Case& c : table) {
        EXPECT_EQ(pixels.at(c.x, c.y), c.expected) << c.what << " at " << c.x << "," << c.y;
    }
}

TEST_F(Painter, NoticeCellsAreThreeByTwoBlocksDrawnLast) {
    drawColorRows(0, 999, 0, 400);
    drawChartOverlay();
    const Pixels pixels = read();
    std::set<std::pair<int, int>> covered;
    for (int r = 0; r < kNoticeRows; ++r) {
        for (int k = 0; k < kNoticeColumns; ++k) {
            if (noticeImage[r][k] != 0) {
                for (int dx = 0; dx <= 2; ++dx) {
                    for (int dy = 0; dy <= 1; ++dy) {
                        // Cells are 2 columns and 1 row apart but cover 3 by 2 pixels, so
                        // neighbours overlap: cell (0, 0) covers x 400 to 402 and the next starts
                        // at 402. The set counts shared pixels once.
                        covered.insert({400 + 2 * k + dx, 220 + r + dy});
                    }
                }
            }
        }
    }
    ASSERT_FALSE(covered.empty());
    bool coversGrid = false;
    // Stops at x 449 because the white frame stands at 450. Inside this area the band has no white
    // and the grid is black, so a white pixel can only come from the notice.
    for (int y = 215; y <= 810; ++y) {
        for (int x = 396; x <= 449; ++x) {
            const bool white = pixels.at(x, y) == kWhite;
            ASSERT_EQ(white, covered.count({x, y}) == 1) << x << "," << y;
            // White on a row that the grid covers proves the notice was drawn after the grid.
            coversGrid = coversGrid || (white && gridCoversRow(y - kRowTop));
        }
    }
    EXPECT_TRUE(coversGrid) << "the notice lies over the grid lines it crosses";
}

TEST_F(Painter, TwoPaintsGiveTheSamePixels) {
    drawColorRows(0, 999, 0, 400);
    drawChartOverlay();
    const Pixels first = read();
    // Painted over the first result without refilling the pixmap, so drawing that depended on what
    // was already there, or on state left in the graphics context, would show.
    drawColorRows(0, 999, 0, 400);
    drawChartOverlay();
    const Pixels second = read();
    for (int y = 0; y < 1100; ++y) {
        for (int x = 0; x < 570; ++x) {
            ASSERT_EQ(first.at(x, y), second.at(x, y)) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace mavo
