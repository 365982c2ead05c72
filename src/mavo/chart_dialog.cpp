// The chart window. Dismiss needs no code of ours: the form's autoUnmanage (left at its default)
// unmanages it when the button is activated, and the dialog shell pops down with it, keeping
// its windows so the graphics context stays valid.
#include "mavo/chart_dialog.h"

#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/Separator.h>

#include "mavo/chart_action.h"

namespace mavo {

void buildChartDialog(Widget parent) {
    chartForm = XmCreateFormDialog(parent, const_cast<char*>("mavo"), nullptr, 0);

    Widget dismiss = XtVaCreateManagedWidget(
        "canvasdismis", xmPushButtonWidgetClass, chartForm, XmNtopAttachment, XmATTACH_FORM,
        XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    Widget separator = XtVaCreateManagedWidget(
        "canvassep", xmSeparatorWidgetClass, chartForm, XmNtopAttachment, XmATTACH_WIDGET,
        XmNtopWidget, dismiss, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
        XmATTACH_FORM, nullptr);

    Arg args[6];
    Cardinal count = 0;
    XtSetArg(args[count], XmNwidth, kCanvasWidth), ++count;
    XtSetArg(args[count], XmNheight, kCanvasHeight), ++count;
    XtSetArg(args[count], XmNtopAttachment, XmATTACH_WIDGET), ++count;
    XtSetArg(args[count], XmNtopWidget, separator), ++count;
    XtSetArg(args[count], XmNleftAttachment, XmATTACH_FORM), ++count;
    XtSetArg(args[count], XmNrightAttachment, XmATTACH_FORM), ++count;
    canvas = XmCreateDrawingArea(chartForm, const_cast<char*>("canvas"), args, count);
    XtAddCallback(canvas, XmNexposeCallback, canvasExposeCallback, nullptr);
    XtManageChild(canvas);
}

void sizeChartDialogShell() {
    XtWidgetGeometry preferred{};
    XtQueryGeometry(chartForm, nullptr, &preferred);
    XtVaSetValues(XtParent(chartForm), XmNwidth, preferred.width, XmNheight, preferred.height, nullptr);
}

}  // namespace mavo
