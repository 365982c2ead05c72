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

class MavoProcess {
public:
    // Starts mavo with `arguments` on `server`; the environment isolates resource files unless
    // `environment` says otherwise.
    MavoProcess(XServer& server, const std::vector<std::string>& arguments = {},
                const std::vector<std::string>& environment = {});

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
