// Photographs through libvips: the library started and stopped once, an image opened for
// streaming and checked (format, colour, bit depth, size), its pixels read row by row, and an
// image saved as TIFF or PNG to a stdio stream. Nothing here holds a whole image in memory.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "imaging/read_error.h"

typedef struct _VipsImage VipsImage;

namespace mavo {

// libvips from construction to destruction; one in a program. Every loader but those of the
// formats read here (PNG, JPEG, TIFF, WebP) is blocked, and libvips' warnings are kept for the
// message of a failure instead of going to standard error. GLib's fatal messages (an allocation
// that failed) end the program with one line and status 2, as a failed allocation does elsewhere.
class VipsLibrary {
public:
    explicit VipsLibrary(const char* programName);
    ~VipsLibrary();
    VipsLibrary(const VipsLibrary&) = delete;
    VipsLibrary& operator=(const VipsLibrary&) = delete;
};

// The largest photograph taken: a side of a million pixels, ten thousand megapixels in all. A
// header that declares more is corrupt or hostile.
constexpr double kLargestSidePixels = 1e6;
constexpr double kLargestPixels = 1e10;

// A reference to a libvips image, dropped with the object.
class VipsHandle {
public:
    VipsHandle() = default;
    explicit VipsHandle(VipsImage* image) : image_(image) {}
    ~VipsHandle();
    VipsHandle(VipsHandle&& other) noexcept : image_(other.image_) { other.image_ = nullptr; }
    VipsHandle& operator=(VipsHandle&& other) noexcept;
    VipsHandle(const VipsHandle&) = delete;
    VipsHandle& operator=(const VipsHandle&) = delete;
    VipsImage* get() const { return image_; }

private:
    VipsImage* image_ = nullptr;
};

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

// The photograph blurred by a Gaussian of `sigmaPixels`, in its own sample format: for an open
// field, whose light varies slowly, so that its noise does not add to the image's.
void smoothPhotograph(Photograph& photograph, double sigmaPixels);

// The photograph of a stage turned clockwise by `degrees` about the pixel (centreX, centreY)
// (counted from the image's corner), turned back: the field where it lay at no turn, in the
// photograph's size; what comes in from beyond its edge is black. Decodes the photograph whole.
void turnPhotograph(Photograph& photograph, double degrees, double centreX, double centreY);

// A new image in a file of libvips' own format under TMPDIR, for work that is read more than
// once: named at once (fileNameOf), made when it is written, removed when it is dropped. Throws
// std::runtime_error.
VipsHandle newTemporaryImage();
std::string fileNameOf(const VipsHandle& image);

// libvips' last error as one line, after `what`; clears it.
std::string vipsFailure(const std::string& what);

// The rows y0..y0+h-1 of columns x0..x0+w-1 of the images (all of one size), in order: for each
// row, `use(y, rows)` gets each image's row of w pixels of three channels, levels widened to
// unsigned. The rows above y0 are decoded and dropped a few at a time, so that a rectangle near
// the bottom needs no more memory than one at the top. Throws ReadError when a read fails.
using RowsUser = std::function<void(int y, const std::vector<std::vector<unsigned>>& rows)>;
void readRows(const std::vector<const Photograph*>& images, int x0, int y0, int w, int h,
              const RowsUser& use);

enum class SavedFormat { tiff, png };

// Saves `image` to `file` (a file that can seek, for TIFF), streaming it through its pipeline.
// Throws std::runtime_error with libvips' reason.
void saveImage(VipsImage* image, SavedFormat format, std::FILE* file);

}  // namespace mavo
