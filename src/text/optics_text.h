// The microscope's setting in words, for the reports and the charts that were made with it.
#pragma once

#include <string>

#include "retardation/optics.h"

namespace mavo {

// "crossed polars, grain at 45°, +530 nm plate, quartz dispersion": the polars, the grain's slow
// direction, the plate if any, the dispersion as OpticsChoice words it ("" for none).
std::string opticsText(const Microscope& microscope, const std::string& dispersionName);

// An angle or a signed retardation as a reader expects it: "45°", "+530 nm".
std::string degreesText(double degrees);
std::string signedNmText(double nm);

}  // namespace mavo
