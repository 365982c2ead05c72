// The floor of the paint benchmarks: a client that draws the chart's lines with pixels it knows
// already (asked of the server once, before any timing), so that a paint only sets them and draws,
// awaiting nothing. What any painter must at least spend.
#pragma once

#include <X11/Xlib.h>

#include <array>

#include "chart/chart_plan.h"

namespace mavo {

struct FloorPixels {
    std::array<unsigned long, kRetardationSteps> rows;
    std::array<unsigned long, kOverlayColourCount> overlay;
};

// The pixels of the chart in displayRows and of the overlay, each colour allocated and awaited.
FloorPixels askFloorPixels(Display* display);

// Rows 0..999 across the band, then the overlay, into `drawable`; sends nothing else.
void paintFloor(Display* display, Drawable drawable, GC gc, const FloorPixels& pixels);

}  // namespace mavo
