// The real mavo binary started on a private X server, and the windows a user sees of it.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/x_server.h"

namespace mavo::testing {

// Indices of the setup form's child windows, in the order the widgets are created.
enum SetupChild { kLabelC1 = 0, kLabelC2, kLabelC3, kSrcFrame, kLabelEnd, kSetupSep, kSetupOk, kSetupExit };
// Toggle order in the radio box.
const std::vector<std::string> kToggleNames = {"eew", "d32", "d33", "d40", "d50", "d55",
                                               "d65", "c",   "d73", "d95", "a"};

struct Launch {
    std::string binary = MAVO_BINARY;  // the build tree's mavo unless an installed one is named
    std::vector<std::string> arguments;
    std::vector<std::string> environment;  // "NAME=value" entries, applied last
    // Point the toolkit's resource search at nothing, so only the built-in list applies (unless
    // `environment` names a file); off, the search is the toolkit's own, as for a user.
    bool isolateResourceFiles = true;
};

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

private:
    XServer& server_;
    std::unique_ptr<ChildProcess> process_;
    Window setupShell_ = 0;
};

}  // namespace mavo::testing
