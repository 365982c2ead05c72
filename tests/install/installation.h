// Installing the build tree the way a user or a distribution does, and running the tools that
// look at the result.
#pragma once

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/text_files.h"

namespace mavo::testing {

using ToolRun = ProgramRun;

// Runs a program (an absolute path) to its end with extra environment entries.
ToolRun runTool(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

// `cmake --install` of this build tree under `prefix`, staged below `destdir` (DESTDIR).
ToolRun installBuildTree(const std::string& destdir, const std::string& prefix);

// The contents of a gzip-compressed file.
std::string gunzip(const std::string& path);

// The built-in resource lines, in order.
std::vector<std::string> builtInResourceLines();
// mavo-view's built-in resource lines, in order.
std::vector<std::string> builtInViewerResourceLines();

// One resource line taken apart: "*canvas.background:\tblack" is canvas, background, black.
struct ResourceLine {
    std::string widget;
    std::string resource;
    std::string value;
};
ResourceLine parseResourceLine(const std::string& line);

}  // namespace mavo::testing
