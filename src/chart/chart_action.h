// The OK action, which computes and shows the chart, and the canvas's expose repaint.
#pragma once

#include <X11/Intrinsic.h>

namespace mavo {

// 0 until the first OK has drawn a chart; never reset.
extern int chartDrawn;

// activateCallback of the OK button: runs the whole computation for the selected illuminant,
// shows the chart dialog and paints the chart.
void okActivateCallback(Widget widget, XtPointer clientData, XtPointer callData);

// exposeCallback of the canvas: repaints the whole chart once per expose series.
void canvasExposeCallback(Widget widget, XtPointer clientData, XtPointer callData);

}  // namespace mavo
