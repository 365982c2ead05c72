// Showing the chart dialog and painting the chart computed last, and the canvas's expose repaint.
#pragma once

#include <X11/Intrinsic.h>

namespace mavo {

// 0 until the first OK has drawn a chart; never reset.
extern int chartDrawn;

// Shows the chart dialog if it is hidden and paints the chart from displayRows, creating the
// graphics context the first time; the caller has filled displayRows.
void showChart();

// exposeCallback of the canvas: repaints the whole chart once per expose series.
void canvasExposeCallback(Widget widget, XtPointer clientData, XtPointer callData);

}  // namespace mavo
