// What the mouse and the keyboard do in the photograph area: a click answers a pixel, a drag with
// the first button draws a profile, the second or third button drags the photograph, the wheel
// and + - 0 zoom, the arrows pan, m shows the map, q quits.
#pragma once

#include <X11/Intrinsic.h>

namespace mavo {

// The photograph area's event handler (XtEventHandler).
void photoInput(Widget widget, XtPointer clientData, XEvent* event, Boolean* goOn);

// Ends mavo-view with status 0, its answers on standard output flushed.
[[noreturn]] void quitViewer();

}  // namespace mavo
