// The X painter. Every colour is allocated read-only in the default colormap of screen 0, afresh
// on each paint; a colour that cannot be allocated ends the process after the server has drawn
// everything sent so far.
//
// Allocations are pipelined: all of a paint's colour requests go out through XCB on Xlib's own
// connection before the first reply is awaited, so a paint costs one round trip instead of one
// per row, which over a remote display is the whole difference between milliseconds and seconds.
// Xlib still does all the drawing. libX11 hands its buffered requests to XCB whenever an XCB
// request is issued on the shared connection, so the server sees every request in the order this
// file makes them: the allocations, then the rows' foreground changes and lines in row order.
#include "chart/painter.h"

#include <X11/Xlib-xcb.h>
#include <xcb/xproto.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "chart/chart_dialog.h"
#include "chart/chart_plan.h"
#include "colorimetry/display_conversion.h"

namespace mavo {

namespace {

// One cookie per row of a paint, reused by every paint.
std::array<xcb_alloc_color_cookie_t, kRetardationSteps> rowCookies;

[[noreturn]] void failAllocation(const char* message) {
    XSync(canvasDisplay, False);
    std::printf("%s", message);
    std::exit(1);
}

xcb_connection_t* connection() { return XGetXCBConnection(canvasDisplay); }

xcb_alloc_color_cookie_t requestColour(unsigned short red, unsigned short green,
                                       unsigned short blue) {
    const xcb_colormap_t colormap = DefaultColormap(canvasDisplay, 0);
    return xcb_alloc_color(connection(), colormap, red, green, blue);
}

// Waits for the allocation's reply and makes its pixel the foreground; false if the server could
// not allocate the colour (an error, or no reply because the connection broke).
bool useColour(xcb_alloc_color_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    xcb_alloc_color_reply_t* reply = xcb_alloc_color_reply(connection(), cookie, &error);
    std::free(error);
    if (reply == nullptr) {
        return false;
    }
    const unsigned long pixel = reply->pixel;
    std::free(reply);
    XSetForeground(canvasDisplay, canvasGC, pixel);
    return true;
}

// Drops the replies that will never be read, so XCB does not keep them.
void discardReplies(const xcb_alloc_color_cookie_t* first, const xcb_alloc_color_cookie_t* end) {
    for (const xcb_alloc_color_cookie_t* cookie = first; cookie != end; ++cookie) {
        xcb_discard_reply(connection(), cookie->sequence);
    }
}

void drawLine(const PlanLine& line) {
    XDrawLine(canvasDisplay, canvasWindow, canvasGC, line.x1, line.y1, line.x2, line.y2);
}

void drawRectangle(const PlanRectangle& r) {
    XDrawRectangle(canvasDisplay, canvasWindow, canvasGC, r.x, r.y, r.width, r.height);
}

}  // namespace

void drawColorRows(int first, int last, int xOffset, int width) {
    if (first > last) {
        return;
    }
    const int count = last - first + 1;
    for (int n = 0; n < count; ++n) {
        const Rgb& rgb = displayRows[first + n];
        rowCookies[n] = requestColour(colourChannel(rgb.r), colourChannel(rgb.g), colourChannel(rgb.b));
    }
    for (int n = 0; n < count; ++n) {
        if (!useColour(rowCookies[n])) {
            discardReplies(rowCookies.data() + n + 1, rowCookies.data() + count);
            failAllocation("ZIRT!!!\n");
        }
        drawLine(rowLine(first + n, xOffset, width));
    }
}

void drawChartOverlay() {
    // Both requested at once: one round trip for the overlay instead of two.
    const xcb_alloc_color_cookie_t black = requestColour(kBlackChannel, kBlackChannel, kBlackChannel);
    const xcb_alloc_color_cookie_t white = requestColour(kWhiteChannel, kWhiteChannel, kWhiteChannel);
    if (!useColour(black)) {
        discardReplies(&white, &white + 1);
        failAllocation("Can't allocate color map.\n");
    }
    for (const PlanLine& line : gridLines) {
        drawLine(line);
    }
    if (!useColour(white)) {
        failAllocation("Can't allocate color map.\n");
    }
    for (const PlanLine& mark : orderMarks) {
        drawLine(mark);
    }
    drawRectangle(kFrame);
    for (int row = 0; row < kNoticeRows; ++row) {
        for (int column = 0; column < kNoticeColumns; ++column) {
            if (noticeImage[row][column] != 0) {
                drawRectangle(noticeCell(row, column));
            }
        }
    }
}

}  // namespace mavo
