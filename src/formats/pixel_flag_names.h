// A pixel's flags by the names the CSV files give them.
#pragma once

#include <string>

namespace mavo {

// The flags (PixelFlag bits) by name, separated by spaces: dark, clipped, ambiguous, unlike,
// lower-bound, brighter; "" for none.
std::string pixelFlagNames(unsigned flags);

}  // namespace mavo
