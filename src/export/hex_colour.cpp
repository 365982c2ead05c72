// Reading and writing #rrggbb.
#include "export/hex_colour.h"

#include <cstdio>

namespace mavo {

std::string hexColour(const Rgb8& colour) {
    // Room for "#", three pairs of digits and the closing null.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

namespace {

// Gives 0 to 15, or -1, which no digit can yield, so the caller can tell a bad character from "0".
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::optional<Rgb8> parseHexColour(const std::string& text) {
    // Drops one "#" at most: "##12345" leaves six characters and is refused at its first digit.
    const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (digits.size() != 6) {
        return std::nullopt;
    }
    unsigned char levels[3];
    for (int channel = 0; channel < 3; ++channel) {
        const int high = hexDigit(digits[2 * channel]);
        const int low = hexDigit(digits[2 * channel + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "7f" gives 16 * 7 + 15 = 127; "ff" gives 255, the most a level holds.
        levels[channel] = static_cast<unsigned char>(16 * high + low);
    }
    return Rgb8{levels[0], levels[1], levels[2]};
}

}  // namespace mavo
