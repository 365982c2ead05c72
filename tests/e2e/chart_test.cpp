// The chart as a user gets it: the real binary under openbox, driven by clicks, the canvas read
// back pixel by pixel and compared with the engine's colours.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include "e2e/mavo_process.h"
#include "support/windows.h"

namespace mavo::testing {
namespace {

// The 24-bit screen shared by the painting tests. Each test starts its own server with it, so no
// window or setting carries over to the next test.
XServerOptions desktop() { return {"1600x1300x24", true}; }

TEST(Chart, FirstOkPaintsTheD68ChartUnderAWindowManager) {
    // The dialog is mapped after the OK action has drawn into it; the chart must survive the
    // window manager's traffic around that mapping, on every start.
    XServer server(desktop());
    // Code 10 is the chart that a first OK paints while no toggle has been clicked, so tests that
    // choose no illuminant wait for this column.
    const std::vector<uint32_t> expected = expectedChartColumn(10);
    // Each round runs a new process on the same server, so a painting lost only on some starts has
    // four chances to show.
    for (int start = 0; start < 4; ++start) {
        SCOPED_TRACE(start);
        MavoProcess mavo(server);
        ASSERT_NE(mavo.setupShell(), 0u);
        ASSERT_NE(mavo.pressOk(), 0u);
        // An empty string means the column matched. The last argument is unrelated to the
        // illuminant code: it stays 10 below while the code changes.
        EXPECT_EQ(waitForChartColumn(mavo.display(), mavo.canvas(), expected, 10), "");
        EXPECT_TRUE(isViewable(mavo.display(), mavo.setupShell())) << "OK keeps the setup window";
    }
}

TEST(Chart, AnotherIlluminantRedrawsInPlace) {
    XServer server(desktop());
    MavoProcess mavo(server);
    ASSERT_NE(mavo.pressOk(), 0u);
    ASSERT_EQ(waitForChartColumn(mavo.display(), mavo.canvas(), expectedChartColumn(10), 10), "");
    mavo.moveChartAside();
    // Taken before any redraw, so that a chart which came back in a new window would fail the
    // comparison below.
    const Window canvasBefore = mavo.canvas();
    // Neighbouring rounds never share a code (10 from the first OK, then 1, 3, 2), so a column
    // left from the round before does not pass for the new one.
    for (const auto& [name, code] : {std::pair{"d65", 1}, std::pair{"a", 3}, std::pair{"eew", 2}}) {
        SCOPED_TRACE(name);
        click(mavo.display(), mavo.toggle(name));
        click(mavo.display(), mavo.setupChild(kSetupOk));
        EXPECT_EQ(waitForChartColumn(mavo.display(), canvasBefore, expectedChartColumn(code), 10), "");
        EXPECT_EQ(mavo.canvas(), canvasBefore);
    }
}

TEST(Chart, DismissThenOkShowsItAgainFullyPainted) {
    XServer server(desktop());
    MavoProcess mavo(server);
    ASSERT_NE(mavo.pressOk(), 0u);
    ASSERT_EQ(waitForChartColumn(mavo.display(), mavo.canvas(), expectedChartColumn(10), 10), "");
    mavo.moveChartAside();
    click(mavo.display(), mavo.dismissButton());
    // Waits for the chart to be gone, so that the next OK has to show it again.
    ASSERT_TRUE(waitForViewable(mavo.display(), mavo.chartShell(), false, 10));
    // The illuminant changes while the chart is hidden: code 8 is expected afterwards, so the old
    // pixels of code 10 would not do.
    click(mavo.display(), mavo.toggle("d95"));
    ASSERT_NE(mavo.pressOk(), 0u);
    EXPECT_EQ(waitForChartColumn(mavo.display(), mavo.canvas(), expectedChartColumn(8), 10), "");
}

TEST(Chart, CoveredAndUncoveredCanvasIsRepainted) {
    XServer server(desktop());
    MavoProcess mavo(server);
    ASSERT_NE(mavo.pressOk(), 0u);
    const std::vector<uint32_t> expected = expectedChartColumn(10);
    ASSERT_EQ(waitForChartColumn(mavo.display(), mavo.canvas(), expected, 10), "");

    Display* display = mavo.display();
    const Rect canvas = rootGeometry(display, mavo.canvas());
    XSetWindowAttributes attributes{};
    // Keeps the window manager from framing or moving the cover, which must lie exactly over the
    // canvas.
    attributes.override_redirect = True;
    attributes.background_pixel = 0x00ff00;
    const Window cover = XCreateWindow(display, DefaultRootWindow(display), canvas.x, canvas.y,
                                       canvas.width, canvas.height, 0, CopyFromParent,
                                       InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attributes);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        XMapRaised(display, cover);
        XSync(display, False);
        ASSERT_TRUE(waitForViewable(display, cover, true, 5));
        // What the screen shows there now is the cover, not the chart.
        const Pixels screen(display, DefaultRootWindow(display), canvas.x + 101, canvas.y + 1020);
        // The capture starts at the root's corner and is just wide enough: with canvas.x at 20 it
        // has 121 columns, and column 120 is the last.
        ASSERT_EQ(screen.at(canvas.x + 100, canvas.y + 500), 0x00ff00u);
        XUnmapWindow(display, cover);
        XSync(display, False);
        EXPECT_EQ(waitForChartColumn(display, mavo.canvas(), expected, 10), "");
    }
    XDestroyWindow(display, cover);
}

TEST(Chart, ExitWhileTheChartIsShownEndsWithStatusZero) {
    XServer server(desktop());
    MavoProcess mavo(server);
    ASSERT_NE(mavo.pressOk(), 0u);
    mavo.moveChartAside();
    click(mavo.display(), mavo.setupChild(kSetupExit));
    EXPECT_EQ(mavo.process().waitForExit(10), 0);
    EXPECT_EQ(mavo.process().standardOutput(), "");
}

TEST(Chart, ColormapWithoutRoomEndsWithTheMessageAndStatusOne) {
    XServer server({"1280x1200x8", false});
    MavoProcess mavo(server);
    ASSERT_NE(mavo.setupShell(), 0u);
    // Clicked directly, not through pressOk, since the program is to end here instead of showing a
    // chart. Eight bits a pixel leave at most 256 colormap cells.
    click(mavo.display(), mavo.setupChild(kSetupOk));
    EXPECT_EQ(mavo.process().waitForExit(20), 1);
    EXPECT_EQ(mavo.process().standardOutput(), "ZIRT!!!\n");
}

}  // namespace
}  // namespace mavo::testing
