// A PNG file read back as a person sees it: opaque 8-bit colours 0xRRGGBB, row by row. The one PNG
// reader of the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mavo::testing {

struct PngPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row after row
    std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Decodes the file through libpng to 8-bit RGB (a palette, grey or 16-bit image is converted; an
// alpha channel is composited on black). Throws std::runtime_error with libpng's message when the
// file is not a readable PNG.
PngPixels readPng(const std::string& path);

}  // namespace mavo::testing
