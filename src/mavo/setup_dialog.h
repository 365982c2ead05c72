// The setup window: title and notice lines, the illuminant selector, OK and Exit.
#pragma once

#include <X11/Intrinsic.h>

namespace mavo {

// Builds the setup form and all its children on `parent`; the form is returned unmanaged.
Widget buildSetupDialog(Widget parent);

// Creates one managed one-of-many toggle in the radio box, with `code` as its callback's client data.
Widget addIlluminantToggle(Widget parent, const char* name, XtCallbackProc callback, int code);

// valueChangedCallback of every illuminant toggle: records the code of the toggle that became set.
void illuminantChangedCallback(Widget widget, XtPointer clientData, XtPointer callData);

// activateCallback of the Exit button.
void exitActivateCallback(Widget widget, XtPointer clientData, XtPointer callData);

}  // namespace mavo
