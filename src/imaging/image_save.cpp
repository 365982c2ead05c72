// An image saved through libvips to a stdio stream, by a custom target on its descriptor.
#include "imaging/image_save.h"

#include <unistd.h>
#include <vips/vips.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "imaging/gobject_unref.h"
#include "imaging/vips_library.h"

namespace mavo {

namespace {

// Below 4 GiB, with room for the TIFF's own directories and tags.
constexpr double kLargestClassicTiffBytes = 4.0e9;

// The custom target's signals, on the descriptor of the stream (flushed before).
gint64 targetWrite(VipsTargetCustom*, const void* data, gint64 length, void* fd) {
    const char* bytes = static_cast<const char*>(data);
    gint64 done = 0;
    while (done < length) {
        const ssize_t written = ::write(*static_cast<int*>(fd), bytes + done, length - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return -1;
        }
        done += written;
    }
    return done;
}

gint64 targetRead(VipsTargetCustom*, void* buffer, gint64 length, void* fd) {
    return ::read(*static_cast<int*>(fd), buffer, static_cast<size_t>(length));
}

gint64 targetSeek(VipsTargetCustom*, gint64 offset, int whence, void* fd) {
    return ::lseek(*static_cast<int*>(fd), offset, whence);
}

}  // namespace

void saveImage(VipsImage* image, SavedFormat format, std::FILE* file) {
    if (std::fflush(file) != 0) {
        throw std::runtime_error(std::string("cannot write: ") + std::strerror(errno));
    }
    int fd = fileno(file);
    const Unreffed<VipsTargetCustom> target(vips_target_custom_new());
    g_signal_connect(target.get(), "write", G_CALLBACK(targetWrite), &fd);
    g_signal_connect(target.get(), "read", G_CALLBACK(targetRead), &fd);
    g_signal_connect(target.get(), "seek", G_CALLBACK(targetSeek), &fd);
    VipsTarget* asTarget = VIPS_TARGET(target.get());
    // Past 4 GiB of samples a classic TIFF's 32-bit offsets run out: BigTIFF then.
    const double bytes = static_cast<double>(VIPS_IMAGE_SIZEOF_LINE(image)) * image->Ysize;
    const gboolean big = bytes > kLargestClassicTiffBytes;
    const int failed = format == SavedFormat::tiff
                           ? vips_tiffsave_target(image, asTarget, "bigtiff", big, nullptr)
                           : vips_pngsave_target(image, asTarget, nullptr);
    if (failed != 0 || vips_target_end(asTarget) != 0) {
        throw std::runtime_error(
            vipsFailure(format == SavedFormat::tiff ? "cannot write the TIFF" : "cannot write the PNG"));
    }
}

}  // namespace mavo
