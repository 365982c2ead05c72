// mavo-view's start: --help and --version answered without a display, the display opened, the
// command line read against map's options, the photographs opened and checked (every refusal
// one line and status 2, before any window), the window built, and the toolkit's loop.
#pragma once

namespace mavo {

int runViewer(int argc, char** argv);

}  // namespace mavo
