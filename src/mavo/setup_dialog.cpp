// The setup window. Layout and behaviour are set here; every text, font and the toggles' select
// colour come from resources.
#include "mavo/setup_dialog.h"

#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>

#include <cstdint>
#include <cstdlib>

#include "mavo/chart_state.h"
#include "mavo/ok_action.h"
#include "mavo/selection.h"
#include "colorimetry/illuminant_choices.h"

namespace mavo {

namespace {

// A label, frame or separator stretched across the form under `above` (or at its top).
Widget createRow(const char* name, WidgetClass widgetClass, Widget form, Widget above) {
    // A null `above` marks the first row. Each returned widget is passed as the next call's
    // `above`, so the rows stack downwards in the order they are created.
    if (above == nullptr) {
        return XtVaCreateManagedWidget(name, widgetClass, form, XmNtopAttachment, XmATTACH_FORM,
                                       XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                                       XmATTACH_FORM, nullptr);
    }
    return XtVaCreateManagedWidget(name, widgetClass, form, XmNtopAttachment, XmATTACH_WIDGET,
                                   XmNtopWidget, above, XmNleftAttachment, XmATTACH_FORM,
                                   XmNrightAttachment, XmATTACH_FORM, nullptr);
}

}  // namespace

// `name` is also the key of the toggle's resource lines: a toggle created as "d65" takes its label
// from "*d65.labelString".
Widget addIlluminantToggle(Widget parent, const char* name, XtCallbackProc callback, int code) {
    Widget toggle = XtVaCreateManagedWidget(name, xmToggleButtonWidgetClass, parent,
                                            XmNindicatorType, XmONE_OF_MANY, nullptr);
    // The code itself travels in the pointer-sized client data, so no storage has to outlive the
    // toggle. The callback must undo the same casts through intptr_t.
    XtAddCallback(toggle, XmNvalueChangedCallback, callback,
                  reinterpret_cast<XtPointer>(static_cast<intptr_t>(code)));
    return toggle;
}

// Moving from one toggle to another calls this twice: the call with set 0 returns early, the one
// with set 1 stores its code. Only the selection changes here; a chart already shown keeps its
// colours until OK is pressed.
void illuminantChangedCallback(Widget, XtPointer clientData, XtPointer callData) {
    if (callData == nullptr) {
        return;
    }
    // The radio box also reports the toggle that was switched off; only a set toggle counts.
    if (static_cast<XmToggleButtonCallbackStruct*>(callData)->set != 1) {
        return;
    }
    const int code = static_cast<int>(reinterpret_cast<intptr_t>(clientData));
    // A code that is not offered leaves the previous selection standing, which keeps
    // illuminantCode usable by the OK action.
    if (isOfferedIlluminant(code)) {
        illuminantCode = code;
    }
}

// The event loop never returns, so the process ends from inside the callback, with status 0.
void exitActivateCallback(Widget, XtPointer, XtPointer) {
    std::exit(0);
}

// Each row attaches to a widget made before it, so the creation order fixes the layout. The form
// is returned unmanaged and the caller manages it, once all its children exist.
Widget buildSetupDialog(Widget parent) {
    Widget form = XmCreateForm(parent, const_cast<char*>("MAVO Version 3.0"), nullptr, 0);

    Widget title = createRow("labelC1", xmLabelWidgetClass, form, nullptr);
    Widget notice1 = createRow("labelC2", xmLabelWidgetClass, form, title);
    Widget notice2 = createRow("labelC3", xmLabelWidgetClass, form, notice1);
    Widget frame = createRow("srcframe", xmFrameWidgetClass, form, notice2);

    XtVaCreateManagedWidget("srctitle", xmLabelWidgetClass, frame, XmNchildType,
                            XmFRAME_TITLE_CHILD, XmNchildHorizontalAlignment,
                            XmALIGNMENT_BEGINNING, XmNchildVerticalAlignment,
                            XmALIGNMENT_BASELINE_BOTTOM, nullptr);
    // With radioAlwaysOne, clicking the toggle that is already set does not clear it, so the box
    // cannot be left without a choice.
    Widget radioBox = XtVaCreateManagedWidget("srcraw", xmRowColumnWidgetClass, frame,
                                              XmNradioBehavior, True, XmNradioAlwaysOne, True,
                                              nullptr);
    // One table entry must be marked as default, since this widget is passed to
    // XmToggleButtonSetState below; if several were, the last would win.
    Widget defaultToggle = nullptr;
    for (const IlluminantChoice& entry : illuminantChoices) {
        Widget toggle =
            addIlluminantToggle(radioBox, entry.toggle, illuminantChangedCallback, entry.code);
        if (entry.isDefault) {
            defaultToggle = toggle;
        }
    }

    Widget hint = createRow("labelend", xmLabelWidgetClass, form, frame);
    Widget separator = createRow("setupsep", xmSeparatorWidgetClass, form, hint);

    // Positions are hundredths of the form's width: in a form 400 pixels wide, OK ends near 180
    // and Exit starts near 220, and the gap grows with the window.
    Widget ok = XtVaCreateManagedWidget(
        "setupok", xmPushButtonWidgetClass, form, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
        separator, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_POSITION,
        XmNrightPosition, 45, nullptr);
    Widget exitButton = XtVaCreateManagedWidget(
        "setupexit", xmPushButtonWidgetClass, form, XmNtopAttachment, XmATTACH_WIDGET,
        XmNtopWidget, separator, XmNrightAttachment, XmATTACH_FORM, XmNleftAttachment,
        XmATTACH_POSITION, XmNleftPosition, 55, nullptr);

    XtAddCallback(ok, XmNactivateCallback, okActivateCallback, nullptr);
    XtAddCallback(exitButton, XmNactivateCallback, exitActivateCallback, nullptr);

    // Sets the default with notification, so the selection is recorded the same way a click would.
    XmToggleButtonSetState(defaultToggle, True, True);
    return form;
}

}  // namespace mavo
