// One XAllocColor per colour, each waiting for its reply.
#include "support/allocating_painter.h"

#include <cstdio>
#include <cstdlib>

#include "mavo/chart_state.h"

namespace mavo::testing {

namespace {

// Sets the painter's own canvasGC foreground to a pixel just fetched from the server, so the line
// or rectangle drawn next takes it. Chart rows and the overlay's colours both pass through here,
// the overlay last so that it lies over the rows.
void useColour(const PlanColour& colour) {
    XSetForeground(canvasDisplay, canvasGC, allocatedPixel(canvasDisplay, colour));
}

void drawLine(const PlanLine& line) {
    XDrawLine(canvasDisplay, canvasWindow, canvasGC, line.x1, line.y1, line.x2, line.y2);
}

class AllocatingOverlay final : public OverlayTarget {
public:
    // The qualifier reaches the free function; a plain call would find only this member, which
    // hides it.
    void useColour(OverlayColour colour) override { testing::useColour(planColour(colour)); }
    void drawLine(const PlanLine& line) override { testing::drawLine(line); }
    void drawRectangle(const PlanRectangle& r) override {
        XDrawRectangle(canvasDisplay, canvasWindow, canvasGC, r.x, r.y, r.width, r.height);
    }
};

}  // namespace

unsigned long allocatedPixel(Display* display, const PlanColour& colour) {
    XColor request{};
    request.red = colour.red;
    request.green = colour.green;
    request.blue = colour.blue;
    request.flags = DoRed | DoGreen | DoBlue;
    // On success the server's reply overwrites request with the colour it granted and its pixel;
    // on failure pixel would hold nothing usable.
    if (XAllocColor(display, DefaultColormap(display, 0), &request) == 0) {
        std::fprintf(stderr, "colour allocation failed\n");
        std::exit(1);
    }
    return request.pixel;
}

void paintAllocatingEachColour() {
    for (int row = 0; row < kRetardationSteps; ++row) {
        useColour(planColour(displayRows[row]));
        drawLine(rowLine(row, 0, kBandWidth));
    }
    AllocatingOverlay overlay;
    drawOverlayPlan(overlay);
}

}  // namespace mavo::testing
