// A chart paint that asks the server for every colour and waits for each answer (XAllocColor),
// one row after another and then the overlay: the sequence the program's painter must match pixel
// for pixel, and the slowest way to paint, against which the benchmark measures. It draws through
// the painter's handles (canvasDisplay, canvasWindow, canvasGC).
#pragma once

#include <X11/Xlib.h>

#include "chart/chart_plan.h"

namespace mavo::testing {

// The pixel the server allocates for the colour in the default colormap of screen 0; ends the
// process if it cannot.
unsigned long allocatedPixel(Display* display, const PlanColour& colour);

// Rows 0..999 of displayRows across the band, then the overlay, each colour allocated as it is
// needed.
void paintAllocatingEachColour();

}  // namespace mavo::testing
