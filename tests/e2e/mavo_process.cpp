// Starting the real binary and finding its widgets' windows by their order of creation.
#include "e2e/mavo_process.h"

#include <algorithm>

#include "support/windows.h"

namespace mavo::testing {

MavoProcess::MavoProcess(XServer& server, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment)
    : MavoProcess(server, Launch{MAVO_BINARY, arguments, environment, true}) {}

MavoProcess::MavoProcess(XServer& server, const Launch& launch) : server_(server) {
    std::vector<std::string> argv = {launch.binary};
    argv.insert(argv.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<std::string> env = {"DISPLAY=" + server.displayName()};
    if (launch.isolateResourceFiles) {
        env.insert(env.end(), {"XFILESEARCHPATH=/nonexistent/%N", "XUSERFILESEARCHPATH=/nonexistent/%N",
                               "XAPPLRESDIR=/nonexistent", "XENVIRONMENT=/dev/null"});
    }
    env.insert(env.end(), launch.environment.begin(), launch.environment.end());
    process_ = std::make_unique<ChildProcess>(argv, env);
    setupShell_ = waitForNamedWindow(server.display(), "mavo", 20);
}

Window MavoProcess::setupChild(SetupChild child) const {
    return descendant(server_.display(), setupShell_, {0, static_cast<int>(child)});
}

Window MavoProcess::toggle(const std::string& name) const {
    const auto position = std::find(kToggleNames.begin(), kToggleNames.end(), name);
    const int index = static_cast<int>(position - kToggleNames.begin());
    return descendant(server_.display(), setupShell_, {0, kSrcFrame, 1, index});
}

}  // namespace mavo::testing
