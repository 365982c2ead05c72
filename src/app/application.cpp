// Toolkit start-up: the chart dialog is built hidden before the setup form, so both exist before
// any callback can run.
#include "app/application.h"

#include "app/fallback_resources.h"
#include "app/setup_dialog.h"
#include "chart/chart_dialog.h"

namespace mavo {

Widget startApplication(int argc, char** argv, XtAppContext* appContext) {
    Widget topLevel = XtAppInitialize(appContext, "mavo", nullptr, 0, &argc, argv,
                                      fallbackResources, nullptr, 0);
    buildChartDialog(topLevel);
    XtManageChild(buildSetupDialog(topLevel));
    XtRealizeWidget(topLevel);
    return topLevel;
}

int runApplication(int argc, char** argv) {
    XtAppContext appContext = nullptr;
    startApplication(argc, argv, &appContext);
    XtAppMainLoop(appContext);
    return 0;
}

}  // namespace mavo
