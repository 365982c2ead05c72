// libvips started and stopped, its warnings kept and its failures told in one line, and the
// references to its images.
#include "imaging/vips_library.h"

#include <malloc.h>
#include <unistd.h>
#include <vips/vips.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

namespace mavo {
namespace {

// libvips' warnings ("not enough data" for a truncated file) go to GLib's log: the last one is
// kept here, for the one line that reports a failure, instead of going to standard error on its
// own. GLib calls the handler on whichever thread of libvips' warned, while another thread may be
// reporting a failure: the text is only touched under its lock.
class KeptWarning {
public:
    // Throws std::bad_alloc, with the warning kept before left as it was.
    void keep(const char* message) {
        std::string text = message != nullptr ? message : "";
        const std::lock_guard<std::mutex> hold(lock_);
        text_.swap(text);
    }
    std::string read() const {
        const std::lock_guard<std::mutex> hold(lock_);
        return text_;
    }

private:
    mutable std::mutex lock_;
    std::string text_;
};

KeptWarning lastWarning;

// GLib ends the program with a fatal message when an allocation fails (and on a few other
// failures of the system, which it names): told in one line as everywhere else in the program,
// with status 2 and without an abort. Nothing here allocates.
[[noreturn]] void endOutOfMemory(const gchar* message) {
    const bool allocation = message == nullptr || std::strstr(message, "alloc") != nullptr;
    const char* parts[] = {"mavo-chart: ", allocation ? "out of memory" : "GLib: ",
                           allocation ? "" : message, "\n"};
    for (const char* part : parts) {
        if (::write(STDERR_FILENO, part, std::strlen(part)) < 0) {
            break;  // nothing more can be said
        }
    }
    std::_Exit(2);
}

void keepWarning(const gchar*, GLogLevelFlags level, const gchar* message, gpointer) {
    if ((level & (G_LOG_FLAG_FATAL | G_LOG_LEVEL_ERROR)) != 0) {
        endOutOfMemory(message);
    }
    try {
        lastWarning.keep(message);
    } catch (const std::bad_alloc&) {
        // the warning is lost; the failure that follows it still has its own words
    }
}

// The loaders kept: one family for each format read.
constexpr const char* kAllowedLoaders[] = {"VipsForeignLoadPng", "VipsForeignLoadJpeg",
                                           "VipsForeignLoadTiff", "VipsForeignLoadWebp"};

}  // namespace

VipsLibrary::VipsLibrary(const char* programName) {
    // One malloc arena for every thread. A thread of libvips' that cannot get an arena of its own
    // when address space runs out crashes inside glibc's malloc (it goes on without an arena);
    // sharing the first one, it gets a failed allocation to report instead. The map's threads
    // allocate per tile, not per pixel, and run no slower for it.
    mallopt(M_ARENA_MAX, 1);
    // Set before libvips starts, so that its warnings at start are kept too.
    g_log_set_default_handler(keepWarning, nullptr);
    if (VIPS_INIT(programName) != 0) {
        throw std::runtime_error(vipsFailure("cannot start libvips"));
    }
    // Each operation runs once here; libvips' cache of operations would only keep memory.
    vips_cache_set_max(0);
    // PDF, SVG (which follows links to other files), ImageMagick's formats and the rest are not
    // photographs: only the photographic formats' loaders may run.
    vips_operation_block_set("VipsForeignLoad", TRUE);
    for (const char* loader : kAllowedLoaders) {
        vips_operation_block_set(loader, FALSE);
    }
}

VipsLibrary::~VipsLibrary() { vips_shutdown(); }

VipsHandle::~VipsHandle() {
    if (image_ != nullptr) {
        g_object_unref(image_);
    }
}

VipsHandle& VipsHandle::operator=(VipsHandle&& other) noexcept {
    if (this != &other) {
        if (image_ != nullptr) {
            g_object_unref(image_);
        }
        image_ = other.image_;
        other.image_ = nullptr;
    }
    return *this;
}

VipsHandle newTemporaryImage() {
    VipsImage* image = vips_image_new_temp_file("%s.v");
    if (image == nullptr) {
        throw std::runtime_error(vipsFailure("cannot name a temporary file"));
    }
    return VipsHandle(image);
}

std::string fileNameOf(const VipsHandle& image) {
    const char* name = vips_image_get_filename(image.get());
    return name != nullptr ? name : "";
}

std::string vipsFailure(const std::string& what) {
    std::string reason = vips_error_buffer();
    vips_error_clear();
    // libvips says each step on a line of its own, "domain: text"; one line, the steps joined.
    std::string line;
    std::size_t start = 0;
    while (start < reason.size()) {
        std::size_t end = reason.find('\n', start);
        if (end == std::string::npos) {
            end = reason.size();
        }
        if (end > start) {
            line += (line.empty() ? "" : "; ") + reason.substr(start, end - start);
        }
        start = end + 1;
    }
    if (line.empty()) {
        line = lastWarning.read();
    }
    return line.empty() ? what : what + ": " + line;
}

}  // namespace mavo
