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

// The overlay on the canvas window. Its two colours are requested together when it is made, so
// the overlay costs one round trip; black or white that cannot be allocated ends the process.
class WindowOverlay final : public OverlayTarget {
public:
    WindowOverlay() {
        for (OverlayColour colour : {OverlayColour::black, OverlayColour::white}) {
            const PlanColour request = planColour(colour);
            cookies_[index(colour)] = requestColour(request.red, request.green, request.blue);
            pending_[index(colour)] = true;
        }
    }
    ~WindowOverlay() { discardPending(); }

    void useColour(OverlayColour colour) override {
        const int i = index(colour);
        pending_[i] = false;
        if (!mavo::useColour(cookies_[i])) {
            discardPending();
            failAllocation("Can't allocate color map.\n");
        }
    }
    void drawLine(const PlanLine& line) override { mavo::drawLine(line); }
    void drawRectangle(const PlanRectangle& rectangle) override { mavo::drawRectangle(rectangle); }

private:
    static int index(OverlayColour colour) { return static_cast<int>(colour); }

    // Drops the replies of the colours requested but not used.
    void discardPending() {
        for (int i = 0; i < kOverlayColourCount; ++i) {
            if (pending_[i]) {
                discardReplies(&cookies_[i], &cookies_[i] + 1);
                pending_[i] = false;
            }
        }
    }

    std::array<xcb_alloc_color_cookie_t, kOverlayColourCount> cookies_{};
    std::array<bool, kOverlayColourCount> pending_{};  // requested, reply not yet read
};

}  // namespace

void drawColorRows(int first, int last, int xOffset, int width) {
    if (first > last) {
        return;
    }
    // Callers paint rows of displayRows only; anything else is a programming error, caught here
    // rather than by reading past the table.
    if (first < 0 || last >= kRetardationSteps) {
        std::fprintf(stderr, "drawColorRows: rows %d to %d are outside 0 to %d\n", first, last,
                     kRetardationSteps - 1);
        std::abort();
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
    WindowOverlay overlay;
    drawOverlayPlan(overlay);
}

}  // namespace mavo
