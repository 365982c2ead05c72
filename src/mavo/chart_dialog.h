// The chart window: a form dialog with a Dismiss button, a separator and the fixed-size canvas,
// and the display handles every drawing call uses.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

#include "chart/chart_plan.h"  // the canvas size

namespace mavo {

extern Widget chartForm;  // the form inside the dialog shell; managed while the chart is shown
extern Widget canvas;     // the drawing area named "canvas"

// Set once by createCanvasGC; the painter draws through these.
extern Display* canvasDisplay;
extern Window canvasWindow;
extern GC canvasGC;

// Builds the chart dialog on the top-level shell without showing it.
void buildChartDialog(Widget parent);

// Takes the canvas's display and window and creates the one graphics context.
// The canvas must have a window already, that is, the form has been managed once.
void createCanvasGC();

}  // namespace mavo
