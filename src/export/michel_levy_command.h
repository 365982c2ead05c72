// `mavo-chart michel-levy`: the Michel-Levy chart as a PDF, SVG or PNG file.
#pragma once

namespace mavo {

// argv[0] is "michel-levy". Returns the exit status; throws UsageError or OutputError.
int runMichelLevy(int argc, const char* const argv[]);

}  // namespace mavo
