// The real mavo binary started on a private X server, and the windows a user sees of it.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "colorimetry/illuminant_choices.h"
#include "support/child_process.h"
#include "support/windows.h"
#include "support/x_server.h"

namespace mavo::testing {

// Indices of the setup form's child windows, in the order the widgets are created.
enum SetupChild { kLabelC1 = 0, kLabelC2, kLabelC3, kSrcFrame, kLabelEnd, kSetupSep, kSetupOk, kSetupExit };
// Toggle order in the radio box.
inline std::vector<std::string> toggleNamesInOrder() {
    std::vector<std::string> names;
    for (const IlluminantChoice& choice : illuminantChoices) {
        names.push_back(choice.toggle);
    }
    return names;
}
const std::vector<std::string> kToggleNames = toggleNamesInOrder();

struct Launch {
    std::string binary = MAVO_BINARY;  // the build tree's mavo unless an installed one is named
    std::vector<std::string> arguments;
    std::vector<std::string> environment;  // "NAME=value" entries, applied last
    // Point the toolkit's resource search at nothing, so only the built-in list applies (unless
    // `environment` names a file); off, the search is the toolkit's own, as for a user.
    bool isolateResourceFiles = true;
    // How long the setup window may take to appear: longer for a command that builds mavo first.
    double startSeconds = 20;
};

// Environment entries that point the toolkit's resource search at nothing, so only the built-in
// list applies.
std::vector<std::string> isolatedResourceEnvironment();

class MavoProcess {
public:
    // Starts mavo with `arguments` on `server`; the environment isolates resource files unless
    // `environment` says otherwise.
    MavoProcess(XServer& server, const std::vector<std::string>& arguments = {},
                const std::vector<std::string>& environment = {});
    MavoProcess(XServer& server, const Launch& launch);

    ChildProcess& process() { return *process_; }
    Display* display() { return server_.display(); }
    // The setup window's top-level shell window (0 if it never appeared).
    Window setupShell() const { return setupShell_; }
    Window setupChild(SetupChild child) const;
    Window toggle(const std::string& name) const;
    // Clicks the toggle `name` and waits until it shows itself set, as a user does before pressing
    // OK. A click can be lost on its way on a loaded machine; a user clicks again, and so does this,
    // once. False if the toggle never showed set.
    bool chooseToggle(const std::string& name);

    // Clicks OK and waits for the chart dialog to be shown; returns its shell window (0 if not).
    Window pressOk();
    // The chart dialog's shell window once it has been shown, its canvas and its Dismiss button.
    Window chartShell() const { return chartShell_; }
    Window canvas() const;
    Window dismissButton() const;
    // Moves the chart dialog right of the setup window, as a user would to reach both.
    void moveChartAside();

private:
    XServer& server_;
    std::unique_ptr<ChildProcess> process_;
    Window setupShell_ = 0;
    Window chartShell_ = 0;
};

// True once `toggle` shows itself set, its indicator drawn in the select colour (yellow); false if
// it has not within `seconds`.
bool waitForToggleSet(Display* display, Window toggle, double seconds);

// The 0xRRGGBB colour a 24-bit TrueColor screen shows for each canvas row (y = 20..1019) at a
// column that no vertical line or notice cell touches, when the chart of `illuminantCode` is
// painted: the engine's colour, or black where a grid line crosses.
std::vector<uint32_t> expectedChartColumn(int illuminantCode);
// Empty as soon as `difference` has nothing to report on the canvas's top-left width × height
// pixels (read again until `seconds` have passed, while the painting arrives); otherwise its last
// report.
std::string waitForCanvas(Display* display, Window canvas, int width, int height,
                          const std::function<std::string(const Pixels&)>& difference,
                          double seconds);
// Empty when the canvas column x = 100 shows exactly `expected` (waiting up to `seconds` for the
// painting to arrive); otherwise a description of the first difference.
std::string waitForChartColumn(Display* display, Window canvas,
                               const std::vector<uint32_t>& expected, double seconds);

}  // namespace mavo::testing
