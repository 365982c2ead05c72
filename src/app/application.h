// Toolkit start-up and the event loop.
#pragma once

#include <X11/Intrinsic.h>

namespace mavo {

// Initialises the toolkit under the class "mavo", builds both windows and realises the setup window.
// Returns the top-level shell; `appContext` receives the application context.
Widget startApplication(int argc, char** argv, XtAppContext* appContext);

// Starts the application and runs its event loop; never returns.
int runApplication(int argc, char** argv);

}  // namespace mavo
