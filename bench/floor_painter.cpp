/*
 * Turns the chart's plan into bare Xlib calls: pixel values are gathered first, in tables indexed
 * by row and overlay colour, and painting then reads them through an adapter that the overlay plan
 * draws on.
 */
#include "floor_painter.h"

#include "mavo/chart_state.h"
#include "support/allocating_painter.h"

namespace mavo {

namespace {

class FloorOverlay final : public OverlayTarget {
public:
    FloorOverlay(Display* display, Drawable drawable, GC gc, const FloorPixels& pixels)
        : display_(display), drawable_(drawable), gc_(gc), pixels_(pixels) {}
    // The colour stays in the GC, so it holds for whatever is drawn until the next call.
    void useColour(OverlayColour colour) override {
        XSetForeground(display_, gc_, pixels_.overlay[static_cast<int>(colour)]);
    }
    void drawLine(const PlanLine& l) override { XDrawLine(display_, drawable_, gc_, l.x1, l.y1, l.x2, l.y2); }
    void drawRectangle(const PlanRectangle& r) override {
        XDrawRectangle(display_, drawable_, gc_, r.x, r.y, r.width, r.height);
    }

private:
    Display* display_;
    Drawable drawable_;
    GC gc_;
    // Held by reference, so the pixels must outlive this object.
    const FloorPixels& pixels_;
};

}  // namespace

// Reads displayRows as they stand, so the chart must be computed before this call.
FloorPixels askFloorPixels(Display* display) {
    FloorPixels pixels{};
    for (int row = 0; row < kRetardationSteps; ++row) {
        pixels.rows[row] = testing::allocatedPixel(display, planColour(displayRows[row]));
    }
    for (OverlayColour colour : {OverlayColour::black, OverlayColour::white}) {
        pixels.overlay[static_cast<int>(colour)] = testing::allocatedPixel(display, planColour(colour));
    }
    return pixels;
}

// Requests may wait in Xlib's buffer until the caller flushes; gc keeps the last foreground set.
void paintFloor(Display* display, Drawable drawable, GC gc, const FloorPixels& pixels) {
    FloorOverlay overlay(display, drawable, gc, pixels);
    for (int row = 0; row < kRetardationSteps; ++row) {
        XSetForeground(display, gc, pixels.rows[row]);
        overlay.drawLine(rowLine(row, 0, kBandWidth));
    }
    drawOverlayPlan(overlay);
}

}  // namespace mavo
