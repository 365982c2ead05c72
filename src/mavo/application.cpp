// Toolkit start-up: the chart dialog is built hidden before the setup form, so both exist before
// any callback can run; its hidden shell is given its size at start (sizeChartDialogShell).
#include "mavo/application.h"

#include <csignal>

#include "colorimetry/interference.h"
#include "mavo/fallback_resources.h"
#include "mavo/information_request.h"
#include "mavo/setup_dialog.h"
#include "mavo/chart_dialog.h"

namespace mavo {

Widget startApplication(int argc, char** argv, XtAppContext* appContext) {
    Widget topLevel = XtAppInitialize(appContext, "mavo", nullptr, 0, &argc, argv,
                                      fallbackResources, nullptr, 0);
    buildChartDialog(topLevel);
    XtManageChild(buildSetupDialog(topLevel));
    XtRealizeWidget(topLevel);
    sizeChartDialogShell();
    // The rows' transmissions are the same for every illuminant: worked out now, so that OK
    // spends its time on the chart of the selection alone.
    chartRowTransmissions();
    return topLevel;
}

int runApplication(int argc, char** argv) {
    if (const auto status = answerInformationRequest(argc, argv)) {
        return *status;
    }
    // A server that goes away while a paint is being written must end mavo through Xlib's own
    // error handling (its message, status 1), not silently by the broken-pipe signal.
    std::signal(SIGPIPE, SIG_IGN);
    XtAppContext appContext = nullptr;
    startApplication(argc, argv, &appContext);
    XtAppMainLoop(appContext);
    return 0;
}

}  // namespace mavo
