// Showing the chart dialog and painting the chart computed last, and the canvas's expose repaint.
// The chart dialog (chart_dialog.h) attaches the repaint; this file uses the dialog only through
// the shared state, so the two never include each other.
#pragma once

#include <X11/Intrinsic.h>

namespace mavo {

// Takes the canvas's display and window and creates the one graphics context.
// The canvas must have a window already, that is, the form has been managed once.
void createCanvasGC();

// Shows the chart dialog if it is hidden and paints the chart from displayRows, creating the
// graphics context the first time; the caller has filled displayRows.
void showChart();

// exposeCallback of the canvas: repaints the whole chart once per expose series.
void canvasExposeCallback(Widget widget, XtPointer clientData, XtPointer callData);

}  // namespace mavo
