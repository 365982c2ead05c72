// Opening, checking, reading and saving photographs with libvips.
#include "imaging/vips_image.h"

#include <malloc.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "imaging/image_kind.h"

namespace mavo {
namespace {

// Every object libvips hands out is a GObject: dropped by g_object_unref.
struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <class Object>
using Unreffed = std::unique_ptr<Object, GObjectUnref>;

std::string bandsProblem(VipsImage* image) {
    const int bands = vips_image_get_bands(image);
    const VipsInterpretation interpretation = vips_image_get_interpretation(image);
    if (image->Coding != VIPS_CODING_NONE) {
        return "is coded (LABQ or RAD), not RGB";
    }
    if (interpretation == VIPS_INTERPRETATION_CMYK) {
        return "is CMYK: convert it to sRGB first";
    }
    if (bands > 4) {
        return "has " + std::to_string(bands) + " bands: an RGB image (alpha allowed) is needed";
    }
    switch (interpretation) {
        case VIPS_INTERPRETATION_LAB:
        case VIPS_INTERPRETATION_LABS:
        case VIPS_INTERPRETATION_XYZ:
        case VIPS_INTERPRETATION_LCH:
        case VIPS_INTERPRETATION_CMC:
        case VIPS_INTERPRETATION_YXY:
        case VIPS_INTERPRETATION_HSV:
        case VIPS_INTERPRETATION_scRGB:
            return "is not in RGB but in " +
                   std::string(vips_enum_nick(VIPS_TYPE_INTERPRETATION, interpretation));
        default:
            return "";
    }
}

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

namespace {

// A truncated or damaged file is an error at every level; libjpeg calls the damage it patches
// over ("Corrupt JPEG data") a warning, so JPEG is read at the warning level.
VipsImage* loadImage(VipsSource* source, ImageKind kind) {
    VipsImage* image = nullptr;
    const int failed =
        kind == ImageKind::png    ? vips_pngload_source(source, &image, "access",
                                                        VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                                        VIPS_FAIL_ON_ERROR, nullptr)
        : kind == ImageKind::jpeg ? vips_jpegload_source(source, &image, "access",
                                                         VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                                         VIPS_FAIL_ON_WARNING, nullptr)
        : kind == ImageKind::tiff ? vips_tiffload_source(source, &image, "access",
                                                         VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                                         VIPS_FAIL_ON_ERROR, nullptr)
                                  : vips_webpload_source(source, &image, "access",
                                                         VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                                         VIPS_FAIL_ON_ERROR, nullptr);
    return failed == 0 ? image : nullptr;
}

// The colour bands of `image`: the first three, or a grey band three times.
VipsHandle colourBands(VipsImage* image, const std::string& name) {
    VipsImage* colour = nullptr;
    int failed = 0;
    if (vips_image_get_bands(image) >= 3) {
        failed = vips_extract_band(image, &colour, 0, "n", 3, nullptr);
    } else {
        VipsImage* grey = nullptr;
        failed = vips_extract_band(image, &grey, 0, nullptr);
        if (failed == 0) {
            VipsImage* copies[] = {grey, grey, grey};
            failed = vips_bandjoin(copies, &colour, 3, nullptr);
            g_object_unref(grey);
        }
    }
    if (failed != 0) {
        throw ReadError(vipsFailure("cannot read " + name));
    }
    return VipsHandle(colour);
}

}  // namespace

Photograph openPhotograph(const std::string& path, const std::string& role) {
    Photograph photograph;
    photograph.name = role + " " + path;
    const std::string& name = photograph.name;
    const ImageKind kind = requireImageFile(path, name);
    // A source opens the file by its name as it stands: "photo.png[0]" is a name, not options.
    const Unreffed<VipsSource> source(vips_source_new_from_file(path.c_str()));
    VipsHandle opened(source ? loadImage(source.get(), kind) : nullptr);
    if (opened.get() == nullptr) {
        throw ReadError(vipsFailure("cannot read " + name));
    }
    VipsImage* image = opened.get();
    const double width = vips_image_get_width(image);
    const double height = vips_image_get_height(image);
    if (width > kLargestSidePixels || height > kLargestSidePixels ||
        width * height > kLargestPixels) {
        throw std::runtime_error(name + " declares " +
                                 std::to_string(static_cast<long long>(width)) + " x " +
                                 std::to_string(static_cast<long long>(height)) +
                                 " pixels, beyond the 1e6-pixel side and 1e10 pixels taken");
    }
    const VipsBandFormat format = vips_image_get_format(image);
    if (format != VIPS_FORMAT_UCHAR && format != VIPS_FORMAT_USHORT) {
        throw std::runtime_error(
            name + " has " + vips_enum_nick(VIPS_TYPE_BAND_FORMAT, format) +
            " samples: 8- or 16-bit unsigned levels are needed, as a camera writes them");
    }
    const std::string problem = bandsProblem(image);
    if (!problem.empty()) {
        throw std::runtime_error(name + " " + problem);
    }
    photograph.bits = format == VIPS_FORMAT_UCHAR ? 8 : 16;
    photograph.jpeg = kind == ImageKind::jpeg;
    photograph.width = static_cast<int>(width);
    photograph.height = static_cast<int>(height);
    const int bands = vips_image_get_bands(image);
    photograph.alphaDropped = bands == 4 || bands == 2;
    photograph.image = bands == 3 ? std::move(opened) : colourBands(image, name);
    return photograph;
}

void smoothPhotograph(Photograph& photograph, double sigmaPixels) {
    VipsImage* smooth = nullptr;
    if (vips_gaussblur(photograph.image.get(), &smooth, sigmaPixels, nullptr) != 0) {
        throw std::runtime_error(vipsFailure("cannot smooth the open field"));
    }
    photograph.image = VipsHandle(smooth);
}

void turnPhotograph(Photograph& photograph, double degrees, double centreX, double centreY) {
    // A turn reads its source out of order, which a photograph streamed from the top cannot give:
    // it is decoded whole first.
    VipsImage* whole = vips_image_copy_memory(photograph.image.get());
    if (whole == nullptr) {
        throw std::runtime_error(vipsFailure("cannot read " + photograph.name));
    }
    const VipsHandle decoded(whole);
    // The section was turned clockwise by `degrees` as seen in the image (rows run down): its
    // point at pixel p of this photograph is at c + R(p − c) in the first, with R the turn back.
    // libvips puts pixel centres on whole coordinates, the turn's centre counts from the corner.
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    const double cx = centreX - 0.5;
    const double cy = centreY - 0.5;
    VipsArrayInt* area = vips_array_int_newv(4, 0, 0, photograph.width, photograph.height);
    VipsImage* turned = nullptr;
    const int failed = vips_affine(whole, &turned, cosine, sine, -sine, cosine, "idx", -cx, "idy",
                                   -cy, "odx", cx, "ody", cy, "oarea", area, nullptr);
    vips_area_unref(VIPS_AREA(area));
    if (failed != 0) {
        throw std::runtime_error(vipsFailure("cannot turn " + photograph.name + " back"));
    }
    photograph.image = VipsHandle(turned);
}

namespace {

// Rows decoded at a time on the way down to the first row wanted.
constexpr int kSkippedRowsAtOnce = 16;

}  // namespace

void readRows(const std::vector<const Photograph*>& images, int x0, int y0, int w, int h,
              const RowsUser& use) {
    std::vector<Unreffed<VipsRegion>> regions;
    regions.reserve(images.size());
    for (const Photograph* photograph : images) {
        regions.emplace_back(vips_region_new(photograph->image.get()));
    }
    auto prepare = [&](std::size_t i, const VipsRect& rect) {
        if (vips_region_prepare(regions[i].get(), &rect) != 0) {
            throw ReadError(vipsFailure("cannot read " + images[i]->name));
        }
    };
    // The images are read in order from the top: asked for a row far down at once, libvips
    // would decode and keep every row above it.
    for (int y = 0; y < y0; y += kSkippedRowsAtOnce) {
        const VipsRect rows{x0, y, 1, std::min(kSkippedRowsAtOnce, y0 - y)};
        for (std::size_t i = 0; i < images.size(); ++i) {
            prepare(i, rows);
        }
    }
    std::vector<std::vector<unsigned>> rows(images.size(), std::vector<unsigned>(3 * w));
    for (int y = y0; y < y0 + h; ++y) {
        const VipsRect rect{x0, y, w, 1};
        for (std::size_t i = 0; i < images.size(); ++i) {
            prepare(i, rect);
            const bool wide = images[i]->bits == 16;
            const VipsPel* pixels = VIPS_REGION_ADDR(regions[i].get(), x0, y);
            for (int k = 0; k < 3 * w; ++k) {
                rows[i][k] = wide ? reinterpret_cast<const unsigned short*>(pixels)[k] : pixels[k];
            }
        }
        use(y, rows);
    }
}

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
