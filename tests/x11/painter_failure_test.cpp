// A colour that cannot be allocated: on an 8-bit PseudoColor screen the colormap runs out of
// cells long before a chart's thousand colours. The painter runs in a program of its own
// (paint_rows_child; the failure ends the process), drawing into a pixmap that the test owns, so
// what it drew can be read afterwards.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>
#include <string>
#include <vector>

#include "mavo/chart_state.h"
#include "support/child_process.h"
#include "support/x_server.h"
#include "x11/distinct_colours.h"

namespace mavo {
namespace {

using testing::ChildProcess;
using testing::XServer;

TEST(PainterOnAFullColormap, DrawsTheRowsBeforeTheFailingOneThenStops) {
    XServer server({"1280x1200x8", false});
    Display* display = server.display();
    ASSERT_EQ(DefaultDepth(display, 0), 8);
    const Pixmap pixmap = XCreatePixmap(display, DefaultRootWindow(display), 570, 1100, 8);
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    const unsigned long untouched = WhitePixel(display, 0);
    XSetForeground(display, gc, untouched);
    XFillRectangle(display, pixmap, gc, 0, 0, 570, 1100);
    XSync(display, False);

    ChildProcess painter({PAINT_ROWS_CHILD, server.displayName(), std::to_string(pixmap)});
    const std::optional<int> status = painter.waitForExit(60);
    ASSERT_TRUE(status.has_value()) << "the painter did not end";
    EXPECT_EQ(*status, 1) << painter.standardError();
    EXPECT_EQ(painter.standardOutput(), "ZIRT!!!\n");
    testing::fillDistinctColourRows();

    XImage* image = XGetImage(display, pixmap, 0, 0, 570, 1100, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int firstUndrawn = 0;
    while (firstUndrawn < 1000 && XGetPixel(image, 100, 20 + firstUndrawn) != untouched) {
        ++firstUndrawn;
    }
    EXPECT_GT(firstUndrawn, 10) << "the free cells take some rows";
    EXPECT_LT(firstUndrawn, 256) << "an 8-bit colormap has no more cells";
    for (int i = firstUndrawn; i < 1000; ++i) {
        ASSERT_EQ(XGetPixel(image, 100, 20 + i), untouched) << "row " << i << " after the failure";
    }

    // The painter asks for all its colours before it reads a reply. Whatever it does with them,
    // it must stop at the row, and draw the rows before it in the pixels, that allocating one
    // colour at a time gives: here, on a second server started the same way, XAllocColor row by
    // row finds the same cells free in the same order.
    XServer reference({"1280x1200x8", false});
    Display* one = reference.display();
    std::vector<unsigned long> referencePixels;
    for (const Rgb& rgb : displayRows) {
        XColor colour{};
        colour.red = static_cast<unsigned short>(65535.0 * rgb.r);
        colour.green = static_cast<unsigned short>(65535.0 * rgb.g);
        colour.blue = static_cast<unsigned short>(65535.0 * rgb.b);
        colour.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(one, DefaultColormap(one, 0), &colour) == 0) {
            break;
        }
        referencePixels.push_back(colour.pixel);
    }
    ASSERT_EQ(firstUndrawn, static_cast<int>(referencePixels.size())) << "the row that fails";
    for (int i = 0; i < firstUndrawn; ++i) {
        ASSERT_EQ(XGetPixel(image, 100, 20 + i), referencePixels[i]) << "pixel of row " << i;
    }
    XDestroyImage(image);
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
}

}  // namespace
}  // namespace mavo
