// The X painter. Every colour is allocated read-only in the default colormap of screen 0, afresh
// on each paint; a colour that cannot be allocated ends the process after the server has drawn
// everything sent so far.
#include "chart/painter.h"

#include <cstdio>
#include <cstdlib>

#include "chart/chart_dialog.h"
#include "chart/chart_plan.h"
#include "colorimetry/display_conversion.h"

namespace mavo {

namespace {

[[noreturn]] void failAllocation(const char* message) {
    XSync(canvasDisplay, False);
    std::printf("%s", message);
    std::exit(1);
}

// Allocates the colour and makes it the foreground; false if the colormap has no room for it.
bool useColour(unsigned short red, unsigned short green, unsigned short blue) {
    XColor colour{};
    colour.red = red;
    colour.green = green;
    colour.blue = blue;
    colour.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(canvasDisplay, DefaultColormap(canvasDisplay, 0), &colour) == 0) {
        return false;
    }
    XSetForeground(canvasDisplay, canvasGC, colour.pixel);
    return true;
}

void drawLine(const PlanLine& line) {
    XDrawLine(canvasDisplay, canvasWindow, canvasGC, line.x1, line.y1, line.x2, line.y2);
}

void drawRectangle(const PlanRectangle& r) {
    XDrawRectangle(canvasDisplay, canvasWindow, canvasGC, r.x, r.y, r.width, r.height);
}

// The overlay on the canvas window; black or white that cannot be allocated ends the process.
class WindowOverlay final : public OverlayTarget {
public:
    void useColour(const PlanColour& colour) override {
        if (!mavo::useColour(colour.red, colour.green, colour.blue)) {
            failAllocation("Can't allocate color map.\n");
        }
    }
    void drawLine(const PlanLine& line) override { mavo::drawLine(line); }
    void drawRectangle(const PlanRectangle& rectangle) override { mavo::drawRectangle(rectangle); }
};

}  // namespace

void drawColorRows(int first, int last, int xOffset, int width) {
    for (int row = first; row <= last; ++row) {
        const Rgb& rgb = displayRows[row];
        if (!useColour(colourChannel(rgb.r), colourChannel(rgb.g), colourChannel(rgb.b))) {
            failAllocation("ZIRT!!!\n");
        }
        drawLine(rowLine(row, xOffset, width));
    }
}

void drawChartOverlay() {
    WindowOverlay overlay;
    drawOverlayPlan(overlay);
}

}  // namespace mavo
