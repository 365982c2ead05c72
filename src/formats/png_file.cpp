// libpng's simplified interface: it handles its own errors (no longjmp through C++ frames) and
// marks the image as sRGB, which both colour modes are meant to be shown as.
#include "formats/png_file.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace mavo {

void writePng(const RgbImage& image, std::FILE* file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    if (png_image_write_to_stdio(&png, file, 0, image.pixels.data(), 0, nullptr) == 0) {
        const std::string reason = png.message;
        png_image_free(&png);
        throw std::runtime_error("PNG: " + reason);
    }
}

}  // namespace mavo
