// The formats' signatures, and the first bytes of a file read with a deadline, so that an endless
// device or a FIFO that no one writes is refused at once instead of being waited on.
#include "imaging/image_kind.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace mavo {
namespace {

// Enough for the longest signature read here: WebP's "RIFF", a length, "WEBP".
constexpr std::size_t kSignatureBytes = 12;
constexpr int kWaitMilliseconds = 1000;

bool startsWith(const std::string& bytes, const char* signature, std::size_t length,
                std::size_t at = 0) {
    return bytes.size() >= at + length && bytes.compare(at, length, signature, length) == 0;
}

class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

// Up to kSignatureBytes from the start of `descriptor` (opened non-blocking): fewer at the end of
// the file, or when nothing more came within the wait. Each read waits for data first: a FIFO
// that no writer has opened yet reads as ended, but polls as not ready until one writes.
std::string firstBytesOf(int descriptor) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
    std::string bytes;
    char buffer[kSignatureBytes];
    while (bytes.size() < kSignatureBytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - Clock::now()).count();
        pollfd ready{descriptor, POLLIN, 0};
        if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) {
            break;
        }
        const ssize_t got = ::read(descriptor, buffer, kSignatureBytes - bytes.size());
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;
        }
    }
    return bytes;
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
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0) {
        throw std::runtime_error("cannot read " + name + ": " + std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        throw std::runtime_error(name + " is a folder, not an image");
    }
    const std::string bytes = firstBytesOf(file.get());
    if (bytes.empty()) {
        throw std::runtime_error(name + (S_ISREG(status.st_mode)
                                             ? " is empty"
                                             : " gave no data within a second: give the "
                                               "image as a file"));
    }
    const ImageKind kind = imageKindOf(bytes);
    if (kind == ImageKind::other) {
        throw std::runtime_error(name + " is not a " + kReadFormats +
                                 " image: mavo-chart reads no other format");
    }
    if (!S_ISREG(status.st_mode)) {
        throw std::runtime_error(name + " is " +
                                 (S_ISFIFO(status.st_mode) ? "a FIFO" : "not a regular file") +
                                 ": give the image as a file, which can be read more than once");
    }
    return kind;
}

}  // namespace mavo
