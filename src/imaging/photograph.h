// A photograph opened through libvips for streaming, and checked: format, colour, bit depth, size.
#pragma once

#include <string>

#include "imaging/read_error.h"
#include "imaging/vips_library.h"

namespace mavo {

// The largest photograph taken: a side of a million pixels, ten thousand megapixels in all. A
// header that declares more is corrupt or hostile.
constexpr double kLargestSidePixels = 1e6;
constexpr double kLargestPixels = 1e10;

// A colour photograph opened for reading top to bottom: three bands of 8 or 16 bits. A fourth
// band of alpha is dropped (its colours are taken as they are, not blended with any background).
// A grey image (one band, or grey and alpha) is colourless: its level stands for R = G = B.
// EXIF orientation is not applied and an embedded ICC profile is not used: the levels are read as
// sRGB, as the camera wrote them.
struct Photograph {
    std::string name;  // "the image photo.png", "--flat open.png": the file in messages
    VipsHandle image;  // the three colour bands
    int width = 0;
    int height = 0;
    int bits = 8;
    bool alphaDropped = false;
    bool jpeg = false;  // read from a JPEG file
};

// Opens and checks `path`, its name taken literally; `role` names it in messages ("the image",
// "--flat"). Throws std::runtime_error with one line: a file that is missing, empty, not a PNG,
// JPEG, TIFF or WebP image (judged from its first bytes), not a regular file, CMYK, of another
// sample format, or too large. A JPEG that libjpeg finds corrupt is refused, not patched.
Photograph openPhotograph(const std::string& path, const std::string& role);

}  // namespace mavo
