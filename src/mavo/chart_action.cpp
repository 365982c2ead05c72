// Showing and painting the chart, and the expose repaint.
#include "mavo/chart_action.h"

#include <Xm/DrawingA.h>
#include <Xm/Xm.h>

#include "chart/chart_plan.h"
#include "mavo/chart_state.h"
#include "mavo/painter.h"

namespace mavo {

namespace {

void paintChart() {
    drawColorRows(0, kRetardationSteps - 1, 0, kBandWidth);
    drawChartOverlay();
}

Bool noteCanvasExpose(Display*, XEvent* event, XPointer found) {
    if (event->type == Expose && event->xexpose.window == canvasWindow) {
        *reinterpret_cast<bool*>(found) = true;
    }
    return False;  // look only; the event stays in the queue
}

// True while another Expose of the canvas is waiting: its own series will repaint, so this one
// need not. Other events (a window manager's traffic, say) must not cancel the repaint, or the
// chart shown just after the dialog is mapped would be lost.
bool canvasExposeWaiting() {
    if (XEventsQueued(canvasDisplay, QueuedAfterFlush) == 0) {
        return false;
    }
    bool found = false;
    XEvent unused;
    XCheckIfEvent(canvasDisplay, &unused, noteCanvasExpose, reinterpret_cast<XPointer>(&found));
    return found;
}

}  // namespace

void createCanvasGC() {
    canvasDisplay = XtDisplay(canvas);
    canvasWindow = XtWindow(canvas);
    canvasGC = XCreateGC(canvasDisplay, canvasWindow, 0, nullptr);
}

void showChart() {
    if (!XtIsManaged(chartForm)) {
        XtManageChild(chartForm);  // pops the dialog up; the first time it creates the canvas window
    }
    if (chartDrawn == 0) {
        createCanvasGC();
    }
    paintChart();
    chartDrawn = 1;
}

void canvasExposeCallback(Widget, XtPointer, XtPointer callData) {
    if (callData == nullptr) {
        return;
    }
    if (canvasDisplay == nullptr) {
        return;  // no chart yet, and no handles to look at the queue with
    }
    if (canvasExposeWaiting()) {
        return;
    }
    const auto* data = static_cast<XmDrawingAreaCallbackStruct*>(callData);
    if (data->reason != XmCR_EXPOSE || chartDrawn == 0) {
        return;
    }
    if (data->event == nullptr || data->event->xexpose.count != 0) {
        return;
    }
    paintChart();
    XFlush(canvasDisplay);
}

}  // namespace mavo
