// Toolkit start-up and the event loop.
#pragma once

#include <X11/Intrinsic.h>

namespace mavo {

// Initialises the toolkit under the class "mavo", builds both windows and realises the setup window.
// Returns the top-level shell; `appContext` receives the application context.
Widget startApplication(int argc, char** argv, XtAppContext* appContext);

// Answers --version and --help without a display; otherwise starts the application and runs its
// event loop, which never returns.
int runApplication(int argc, char** argv);

}  // namespace mavo
