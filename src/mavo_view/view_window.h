// mavo-view's window: the photograph area and the legend under it, the answer panel with the
// pixel's colour, the Michel-Levy strip and the profile's plot at its right, a status line below.
#pragma once

#include <X11/Intrinsic.h>

namespace mavo {

// Builds the window's widgets under `shell` into viewWidgets, their input and painting wired.
void buildViewWindow(Widget shell, XtAppContext appContext);

}  // namespace mavo
