// The X painter. Every colour is that of the default colormap of screen 0.
//
// On a TrueColor default visual that colormap is fixed, so the painter works out each colour's
// pixel itself, exactly as the server would allocate it (true_colour_pixel.h), and a paint waits
// for no reply at all: it is only foreground changes and drawing, as fast as the link carries them.
//
// On any other visual every colour is allocated read-only, afresh on each paint; a colour that
// cannot be allocated ends the process after the server has drawn everything sent so far.
// Allocations are pipelined: the row colours, and the overlay's black and white after them, go out
// through XCB on Xlib's own connection before the first reply is awaited, so a whole paint (rows,
// then overlay) costs one round trip instead of one per colour, which over a remote display is the
// whole difference between milliseconds and seconds. Xlib still does all the drawing. libX11 hands
// its buffered requests to XCB whenever an XCB request is issued on the shared connection, so the
// server sees every request in the order this file makes them.
#include "mavo/painter.h"

#include <X11/Xlib-xcb.h>
#include <xcb/xproto.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "chart/chart_plan.h"
#include "chart/true_colour_pixel.h"
#include "mavo/chart_state.h"

namespace mavo {

namespace {

// One cookie per row of a paint, reused by every paint.
std::array<xcb_alloc_color_cookie_t, kRetardationSteps> rowCookies;

// The overlay's colours, requested with the rows so that the overlay drawn after them waits for
// nothing more, which of them await their reply, and the connection they were requested on.
std::array<xcb_alloc_color_cookie_t, kOverlayColourCount> overlayCookies;
std::array<bool, kOverlayColourCount> overlayPending{};
xcb_connection_t* overlayConnection = nullptr;

xcb_connection_t* connection() { return XGetXCBConnection(canvasDisplay); }

// The pixels of the default colormap, when the painter can tell them without asking the server.
std::optional<TrueColourPixels> computedPixels() {
    const Visual* visual = DefaultVisual(canvasDisplay, 0);
    if (visual->c_class != TrueColor) {
        return std::nullopt;
    }
    return TrueColourPixels::forVisual({visual->red_mask, visual->green_mask, visual->blue_mask,
                                        visual->bits_per_rgb, DefaultDepth(canvasDisplay, 0)});
}

[[noreturn]] void failAllocation(const char* message) {
    XSync(canvasDisplay, False);
    std::printf("%s", message);
    std::exit(1);
}

xcb_alloc_color_cookie_t requestColour(const PlanColour& colour) {
    const xcb_colormap_t colormap = DefaultColormap(canvasDisplay, 0);
    return xcb_alloc_color(connection(), colormap, colour.red, colour.green, colour.blue);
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

// True if the overlay's colour was requested on the canvas's connection and not yet used.
bool overlayColourPending(OverlayColour colour) {
    return overlayConnection == connection() && overlayPending[static_cast<int>(colour)];
}

// Requests black and white unless they are already on their way.
void requestOverlayColours() {
    if (overlayConnection != connection()) {
        // Requested on a connection the painter no longer draws on (only tests switch): those
        // replies are that connection's to drop when it closes.
        overlayPending.fill(false);
    }
    overlayConnection = connection();
    for (OverlayColour colour : {OverlayColour::black, OverlayColour::white}) {
        const int i = static_cast<int>(colour);
        if (!overlayPending[i]) {
            overlayCookies[i] = requestColour(planColour(colour));
            overlayPending[i] = true;
        }
    }
}

// Drops the overlay colours requested but not used.
void discardOverlayColours() {
    for (OverlayColour colour : {OverlayColour::black, OverlayColour::white}) {
        const int i = static_cast<int>(colour);
        if (overlayColourPending(colour)) {
            discardReplies(&overlayCookies[i], &overlayCookies[i] + 1);
        }
        overlayPending[i] = false;
    }
}

void drawLine(const PlanLine& line) {
    XDrawLine(canvasDisplay, canvasWindow, canvasGC, line.x1, line.y1, line.x2, line.y2);
}

void drawRectangle(const PlanRectangle& r) {
    XDrawRectangle(canvasDisplay, canvasWindow, canvasGC, r.x, r.y, r.width, r.height);
}

// The overlay on the canvas window, its colours computed or, where they must be allocated, taken
// from the requests made with the rows (or made now, if no rows came before); black or white that
// cannot be allocated ends the process.
class WindowOverlay final : public OverlayTarget {
public:
    WindowOverlay() : pixels_(computedPixels()) {
        if (!pixels_) {
            requestOverlayColours();
        }
    }
    ~WindowOverlay() { discardOverlayColours(); }

    void useColour(OverlayColour colour) override {
        if (pixels_) {
            XSetForeground(canvasDisplay, canvasGC, pixels_->pixel(planColour(colour)));
            return;
        }
        const int i = static_cast<int>(colour);
        if (!overlayColourPending(colour)) {  // used already: ask again, as every use allocates
            overlayCookies[i] = requestColour(planColour(colour));
        }
        overlayPending[i] = false;
        if (!mavo::useColour(overlayCookies[i])) {
            discardOverlayColours();
            failAllocation("Can't allocate color map.\n");
        }
    }
    void drawLine(const PlanLine& line) override { mavo::drawLine(line); }
    void drawRectangle(const PlanRectangle& rectangle) override { mavo::drawRectangle(rectangle); }

private:
    std::optional<TrueColourPixels> pixels_;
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
    if (const std::optional<TrueColourPixels> pixels = computedPixels()) {
        for (int row = first; row <= last; ++row) {
            XSetForeground(canvasDisplay, canvasGC, pixels->pixel(planColour(displayRows[row])));
            drawLine(rowLine(row, xOffset, width));
        }
        return;
    }
    const int count = last - first + 1;
    for (int n = 0; n < count; ++n) {
        rowCookies[n] = requestColour(planColour(displayRows[first + n]));
    }
    requestOverlayColours();
    for (int n = 0; n < count; ++n) {
        if (!useColour(rowCookies[n])) {
            discardReplies(rowCookies.data() + n + 1, rowCookies.data() + count);
            discardOverlayColours();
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
