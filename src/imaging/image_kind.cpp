// The formats' signatures, and the first bytes of a file read with a deadline (InputFile), so that
// an endless device or a FIFO that no one writes is refused at once instead of being waited on.
#include "imaging/image_kind.h"

#include <stdexcept>

#include "imaging/input_file.h"

namespace mavo {
namespace {

// Enough for the longest signature read here: WebP's "RIFF", a length, "WEBP".
constexpr std::size_t kSignatureBytes = 12;

bool startsWith(const std::string& bytes, const char* signature, std::size_t length,
                std::size_t at = 0) {
    return bytes.size() >= at + length && bytes.compare(at, length, signature, length) == 0;
}

}  // namespace

const char* const kReadFormats = "PNG, JPEG, TIFF or WebP";

ImageKind imageKindOf(const std::string& bytes) {
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) {
        return ImageKind::png;
    }
    if (startsWith(bytes, "\xff\xd8\xff", 3)) {
        return ImageKind::jpeg;
    }
    // Classic and BigTIFF, in either byte order.
    if (startsWith(bytes, "II*\0", 4) || startsWith(bytes, "MM\0*", 4) ||
        startsWith(bytes, "II+\0", 4) || startsWith(bytes, "MM\0+", 4)) {
        return ImageKind::tiff;
    }
    if (startsWith(bytes, "RIFF", 4) && startsWith(bytes, "WEBP", 4, 8)) {
        return ImageKind::webp;
    }
    return ImageKind::other;
}

ImageKind requireImageFile(const std::string& path, const std::string& name) {
    InputFile file(path, name);
    const std::string bytes = file.read(kSignatureBytes);
    if (bytes.empty()) {
        throw std::runtime_error(name + (file.regular() ? " is empty"
                                                        : " gave no data within a second: give "
                                                          "the image as a file"));
    }
    const ImageKind kind = imageKindOf(bytes);
    if (kind == ImageKind::other) {
        throw std::runtime_error(name + " is not a " + kReadFormats +
                                 " image: mavo-chart reads no other format");
    }
    if (!file.regular()) {
        throw std::runtime_error(name + " is " + (file.fifo() ? "a FIFO" : "not a regular file") +
                                 ": give the image as a file, which can be read more than once");
    }
    return kind;
}

}  // namespace mavo
