// The #rrggbb spelling of an 8-bit colour, both ways.
#pragma once

#include <optional>
#include <string>

#include "colorimetry/rgb8.h"

namespace mavo {

// "#rrggbb", lower case.
std::string hexColour(const Rgb8& colour);

// "#rrggbb" or "rrggbb" (a shell takes an unquoted word that starts with # for a comment), in
// either case; nothing if the text is anything else.
std::optional<Rgb8> parseHexColour(const std::string& text);

}  // namespace mavo
