// An 8-bit colour as a screen or an image file holds it, and its #rrggbb spelling.
#pragma once

#include <optional>
#include <string>

namespace mavo {

struct Rgb8 {
    unsigned char red, green, blue;
};

inline bool operator==(const Rgb8& a, const Rgb8& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// "#rrggbb", lower case.
std::string hexColour(const Rgb8& colour);

// "#rrggbb" or "rrggbb" (a shell takes an unquoted word that starts with # for a comment), in
// either case; nothing if the text is anything else.
std::optional<Rgb8> parseHexColour(const std::string& text);

// A component in 0..1 at 8 bits, rounded to the nearest level; values outside are clipped.
unsigned char eightBitLevel(double component);

}  // namespace mavo
