// Rounding to 8 bits.
#include "colorimetry/rgb8.h"

#include <cmath>

namespace mavo {

// Clips before scaling and rounds halves up: 0.5 gives 127.5, hence level 128.
unsigned char eightBitLevel(double component) {
    const double clipped = component < 0.0 ? 0.0 : (component > 1.0 ? 1.0 : component);
    return static_cast<unsigned char>(std::lround(255.0 * clipped));
}

}  // namespace mavo
