// libvips started and stopped once, a reference to one of its images, a temporary image, and its
// failures told in one line.
#pragma once

#include <stdexcept>
#include <string>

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

// A new image in a file of libvips' own format under TMPDIR, for work that is read more than
// once: named at once (fileNameOf), made when it is written, removed when it is dropped. Throws
// std::runtime_error.
VipsHandle newTemporaryImage();
std::string fileNameOf(const VipsHandle& image);

// libvips' last error as one line, after `what`; clears it. Without an error, its last warning.
std::string vipsFailure(const std::string& what);

// `image` replaced by what `step(image, &out)`, a libvips operation (0 on success), made of it.
// Throws std::runtime_error with `what` and libvips' reason.
template <class Step>
void replaceImage(VipsHandle& image, const std::string& what, Step step) {
    VipsImage* out = nullptr;
    if (step(image.get(), &out) != 0) {
        throw std::runtime_error(vipsFailure(what));
    }
    image = VipsHandle(out);
}

}  // namespace mavo
