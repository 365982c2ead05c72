// Running cmake --install and the inspection tools, and reading what they produced.
#include "install/installation.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "mavo/fallback_resources.h"
#include "mavo_view/fallback_resources.h"

namespace mavo::testing {

ToolRun runTool(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    // Generous: packaging on a busy two-core machine; a tool that hangs fails the test, not CTest.
    return runProgram(argv, environment, 600);
}

// DESTDIR is put in front of the prefix, so with destdir "/tmp/d" and prefix "/usr" the program
// lands in /tmp/d/usr/bin and the real /usr stays untouched. The caller has to check the returned
// status, since a failed install does not throw here.
ToolRun installBuildTree(const std::string& destdir, const std::string& prefix) {
    return runTool({MAVO_CMAKE, "--install", MAVO_BUILD_DIR, "--prefix", prefix},
                   {"DESTDIR=" + destdir});
}

std::string gunzip(const std::string& path) {
    const ToolRun run = runTool({MAVO_GZIP, "-dc", path});
    if (run.status != 0) {
        throw std::runtime_error("gzip -dc " + path + ": " + run.errors);
    }
    return run.output;
}

std::vector<std::string> builtInResourceLines() {
    return std::vector<std::string>(fallbackResources, fallbackResources + kFallbackResourceCount);
}

std::vector<std::string> builtInViewerResourceLines() {
    return std::vector<std::string>(viewFallbackResources,
                                    viewFallbackResources + kViewFallbackResourceCount);
}

ResourceLine parseResourceLine(const std::string& line) {
    const auto colon = line.find(':');
    // The search runs backwards from the colon, so dots and stars in the value are ignored. In
    // "*canvas.background:\tblack" the colon is at 18 and the binding at 7, giving "canvas" and
    // "background". A result of 0 means only the leading star was found, so no widget is named and
    // the line is rejected.
    const auto binding = line.find_last_of(".*", colon);
    if (line.empty() || line[0] != '*' || colon == std::string::npos || binding == 0) {
        throw std::runtime_error("not a '*widget.resource: value' line: " + line);
    }
    const auto value = line.find_first_not_of(" \t", colon + 1);
    return {line.substr(1, binding - 1), line.substr(binding + 1, colon - binding - 1),
            value == std::string::npos ? "" : line.substr(value)};
}

}  // namespace mavo::testing
