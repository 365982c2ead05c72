// Reading a PNG with libpng's simplified interface.
#include "support/png_pixels.h"

#include <png.h>

#include <stdexcept>

namespace mavo::testing {

// Decodes a PNG in libpng's two steps, header then pixels, and packs each RGB triple into one
// integer.
PngPixels readPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        throw std::runtime_error(path + ": not a PNG: " + png.message);
    }
    png.format = PNG_FORMAT_RGB;
    // The size follows from the format, so the format must be set first. The zero fill matters
    // too: without a background colour, libpng composites transparent pixels onto what the buffer
    // holds.
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr) == 0) {
        throw std::runtime_error(path + ": unreadable PNG: " + png.message);
    }
    PngPixels image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.reserve(bytes.size() / 3);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Bytes 12, 34, 56 (hex) become 0x123456.
        image.pixels.push_back(std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 |
                               bytes[i + 2]);
    }
    return image;
}

}  // namespace mavo::testing
