// The spellings of an 8-bit colour: #rrggbb both ways, and R,G,B in decimal read.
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

// parseHexColour's spellings, or three decimal levels 0 to 255 separated by commas ("245,230,168",
// as image editors show them; blanks around a level are allowed); nothing for anything else.
std::optional<Rgb8> parseColour(const std::string& text);

}  // namespace mavo
