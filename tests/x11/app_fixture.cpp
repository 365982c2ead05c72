// The application, started in-process on a private Xvfb.
#include "x11/app_fixture.h"

#include <chrono>
#include <thread>

#include "mavo/application.h"

namespace mavo::testing {

namespace {
// Set once by SetUp and read by the static accessors below, which are valid only after it has run.
std::unique_ptr<XServer> theServer;
Widget theTopLevel = nullptr;
XtAppContext theContext = nullptr;
}  // namespace

void ApplicationEnvironment::SetUp() {
    isolateResourceFiles();
    theServer = std::make_unique<XServer>(options_);
    // Named strings, because argv needs writable characters that outlive the call; the count of 3
    // leaves out the closing null.
    std::string name = "mavo", option = "-display", display = theServer->displayName();
    char* argv[] = {name.data(), option.data(), display.data(), nullptr};
    theTopLevel = startApplication(3, argv, &theContext);
    processEvents();
}

Widget ApplicationEnvironment::topLevel() { return theTopLevel; }
XtAppContext ApplicationEnvironment::appContext() { return theContext; }
XServer& ApplicationEnvironment::server() { return *theServer; }

// The failed expectation does not stop the caller, which still gets the null widget back.
Widget ApplicationEnvironment::widget(const std::string& path) {
    Widget found = XtNameToWidget(theTopLevel, path.c_str());
    EXPECT_NE(found, nullptr) << "no widget " << path;
    return found;
}

// Runs at least one pass, even for 0 milliseconds.
void ApplicationEnvironment::processEvents(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        // The round trip brings in events caused by requests sent so far.
        XSync(XtDisplay(theTopLevel), False);
        // Checking first matters: XtAppProcessEvent blocks when nothing is pending.
        while (XtAppPending(theContext) != 0) {
            XtAppProcessEvent(theContext, XtIMAll);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

}  // namespace mavo::testing
