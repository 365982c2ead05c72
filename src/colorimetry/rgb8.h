// An 8-bit colour as a screen or an image file holds it.
#pragma once

namespace mavo {

struct Rgb8 {
    unsigned char red, green, blue;
};

inline bool operator==(const Rgb8& a, const Rgb8& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A component in 0..1 at 8 bits, rounded to the nearest level; values outside are clipped.
unsigned char eightBitLevel(double component);

}  // namespace mavo
