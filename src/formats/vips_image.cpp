// Opening, checking, reading and saving photographs with libvips.
#include "formats/vips_image.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace mavo {
namespace {

// Every object libvips hands out is a GObject: dropped by g_object_unref.
struct GObjectUnref {
    // unique_ptr calls this only for a pointer that is not null, so a failed creation needs no
    // check here.
    void operator()(void* object) const { g_object_unref(object); }
};
template <class Object>
using Unreffed = std::unique_ptr<Object, GObjectUnref>;

// Runs before libvips sees the path, so that a missing file, a folder or an empty file gets a
// message naming that cause.
void requireReadableFile(const std::string& path, const std::string& role) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        throw std::runtime_error("cannot read " + role + " " + path + ": " + std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        throw std::runtime_error(role + " " + path + " is a folder, not an image");
    }
    // Only a regular file is judged by its size: a pipe or device may report 0 and still deliver
    // data.
    if (S_ISREG(status.st_mode) && status.st_size == 0) {
        throw std::runtime_error(role + " " + path + " is empty");
    }
}

// Returns the end of a sentence that the caller starts with the role and path, or "" when the
// bands can be used as RGB.
std::string bandsProblem(VipsImage* image) {
    const int bands = vips_image_get_bands(image);
    const VipsInterpretation interpretation = vips_image_get_interpretation(image);
    // Coded images pack their samples, so this comes before the band count is relied on.
    if (image->Coding != VIPS_CODING_NONE) {
        return "is coded (LABQ or RAD), not RGB";
    }
    // CMYK has four bands and would otherwise pass below as RGB with alpha.
    if (interpretation == VIPS_INTERPRETATION_CMYK) {
        return "is CMYK: convert it to sRGB first";
    }
    if (bands < 3) {
        return "has no colour (one band of grey" + std::string(bands == 2 ? " and alpha)" : ")");
    }
    if (bands > 4) {
        return "has " + std::to_string(bands) + " bands: an RGB image (alpha allowed) is needed";
    }
    // Three bands alone do not prove RGB: Lab, XYZ and the like pass the counts above and are told
    // apart here by interpretation.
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

// libvips' warnings ("not enough data" for a truncated file) go to GLib's log: kept here, for
// the one line that reports a failure, instead of going to standard error on their own.
std::string& lastWarning() {
    static std::string warning;
    return warning;
}

void keepWarning(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
    // Each message replaces the one before, so only the latest is kept.
    lastWarning() = message != nullptr ? message : "";
}

}  // namespace

VipsLibrary::VipsLibrary(const char* programName) {
    if (VIPS_INIT(programName) != 0) {
        throw std::runtime_error(vipsFailure("cannot start libvips"));
    }
    // Only these two levels of the "VIPS" domain are caught; other messages still go to GLib's
    // usual handler.
    g_log_set_handler("VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                      keepWarning, nullptr);
    // Each operation runs once here; libvips' cache of operations would only keep memory.
    vips_cache_set_max(0);
}

// Images and regions must have been released by now, since libvips closes down here.
VipsLibrary::~VipsLibrary() { vips_shutdown(); }

VipsHandle::~VipsHandle() {
    if (image_ != nullptr) {
        g_object_unref(image_);
    }
}

// Drops the image held so far, then takes over the other's reference and empties it, so that each
// reference is released once. Without the self check, a self-move would release the image it goes
// on holding.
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

// Empties libvips' error buffer into one line: "a: x\nb: y\n" becomes "a: x; b: y" after `what`.
// The kept warning is used only when the buffer held nothing, and `what` stands alone when there
// is neither.
std::string vipsFailure(const std::string& what) {
    std::string reason = vips_error_buffer();
    // The buffer accumulates, so what is left in it would turn up again in the next failure's
    // message. The text was copied first because the buffer belongs to libvips.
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
        // For a last line without a newline this passes the end of the text, which ends the loop.
        start = end + 1;
    }
    if (line.empty()) {
        line = lastWarning();
    }
    return line.empty() ? what : what + ": " + line;
}

// Checks go from the cheapest outwards: the file, a loader for it, then size, bands and sample
// format from the header. The pixels are decoded only when rows are asked for, so damage further
// down the file shows up in readRows.
Photograph openPhotograph(const std::string& path, const std::string& role) {
    requireReadableFile(path, role);
    if (vips_foreign_find_load(path.c_str()) == nullptr) {
        // The message below replaces libvips' own, which would otherwise linger and be joined to a
        // later failure.
        vips_error_clear();
        throw std::runtime_error(role + " " + path + " is not an image libvips can read");
    }
    // Sequential access lets libvips stream the file, which requires rows to be read from the top
    // down. The fail_on level turns damaged or truncated data into an error instead of filled-in
    // pixels.
    VipsHandle opened(vips_image_new_from_file(path.c_str(), "access", VIPS_ACCESS_SEQUENTIAL,
                                               "fail_on", VIPS_FAIL_ON_ERROR, nullptr));
    if (opened.get() == nullptr) {
        throw std::runtime_error(vipsFailure("cannot read " + role + " " + path));
    }
    VipsImage* image = opened.get();
    // Doubles, because the product of two large sides overflows an int.
    const double width = vips_image_get_width(image);
    const double height = vips_image_get_height(image);
    if (width > kLargestSidePixels || height > kLargestSidePixels ||
        width * height > kLargestPixels) {
        throw std::runtime_error(role + " " + path + " declares " +
                                 std::to_string(static_cast<long long>(width)) + " x " +
                                 std::to_string(static_cast<long long>(height)) +
                                 " pixels, beyond the 1e6-pixel side and 1e10 pixels taken");
    }
    const std::string problem = bandsProblem(image);
    if (!problem.empty()) {
        throw std::runtime_error(role + " " + path + " " + problem);
    }
    Photograph photograph;
    const VipsBandFormat format = vips_image_get_format(image);
    if (format != VIPS_FORMAT_UCHAR && format != VIPS_FORMAT_USHORT) {
        throw std::runtime_error(
            role + " " + path + " has " +
            vips_enum_nick(VIPS_TYPE_BAND_FORMAT, format) +
            " samples: 8- or 16-bit unsigned levels are needed, as a camera writes them");
    }
    photograph.bits = format == VIPS_FORMAT_UCHAR ? 8 : 16;
    photograph.width = static_cast<int>(width);
    photograph.height = static_cast<int>(height);
    // bandsProblem has left only 3 or 4 bands, so a fourth is the alpha.
    photograph.alphaDropped = vips_image_get_bands(image) == 4;
    if (photograph.alphaDropped) {
        VipsImage* colour = nullptr;
        // The new image keeps its own reference to its source, so `opened` may be released when
        // this function returns.
        if (vips_extract_band(image, &colour, 0, "n", 3, nullptr) != 0) {
            throw std::runtime_error(vipsFailure("cannot read " + role + " " + path));
        }
        photograph.image = VipsHandle(colour);
    } else {
        photograph.image = std::move(opened);
    }
    return photograph;
}

void smoothPhotograph(Photograph& photograph, double sigmaPixels) {
    VipsImage* smooth = nullptr;
    if (vips_gaussblur(photograph.image.get(), &smooth, sigmaPixels, nullptr) != 0) {
        throw std::runtime_error(vipsFailure("cannot smooth the open field"));
    }
    // Assigned only after success: a failed blur leaves the photograph with its former image.
    photograph.image = VipsHandle(smooth);
}

// Hands the rectangle over one row at a time, from the top, with the same row of every image
// together. The rectangle must lie within each image, and each image must have three bands. `rows`
// is reused for every row, so a user that needs the levels later must copy them.
void readRows(const std::vector<const Photograph*>& images, int x0, int y0, int w, int h,
              const RowsUser& use) {
    std::vector<Unreffed<VipsRegion>> regions;
    // With room reserved, emplace_back need not allocate, so a new region cannot be lost before
    // its owner holds it.
    regions.reserve(images.size());
    for (const Photograph* photograph : images) {
        regions.emplace_back(vips_region_new(photograph->image.get()));
    }
    std::vector<std::vector<unsigned>> rows(images.size(), std::vector<unsigned>(3 * w));
    for (int y = y0; y < y0 + h; ++y) {
        const VipsRect rect{x0, y, w, 1};
        for (std::size_t i = 0; i < images.size(); ++i) {
            VipsRegion* region = regions[i].get();
            if (vips_region_prepare(region, &rect) != 0) {
                throw std::runtime_error(vipsFailure("cannot read the image"));
            }
            const bool wide = images[i]->bits == 16;
            const VipsPel* pixels = VIPS_REGION_ADDR(region, x0, y);
            for (int k = 0; k < 3 * w; ++k) {
                // Levels keep the scale of their own file, up to 255 or 65535; pixel i of the row
                // has its three at 3 * i.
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
    // write may take only part of the data, so it is repeated from where it stopped; an
    // interrupted call is simply tried again.
    while (done < length) {
        const ssize_t written = ::write(*static_cast<int*>(fd), bytes + done, length - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A count of 0 is treated as failure too, since repeating it might never end.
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
    // The target writes to the descriptor directly, past the stream's buffer; bytes still held
    // there would land after the image.
    if (std::fflush(file) != 0) {
        throw std::runtime_error(std::string("cannot write: ") + std::strerror(errno));
    }
    // The signals receive this variable's address, so it must outlive the target; declared first,
    // it is destroyed last.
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
    // The target is ended only after a successful save, and a failure in ending it counts as a
    // failed write.
    if (failed != 0 || vips_target_end(asTarget) != 0) {
        throw std::runtime_error(vipsFailure(format == SavedFormat::tiff
                                                 ? "cannot write the TIFF (it needs a file it "
                                                   "can seek in)"
                                                 : "cannot write the PNG"));
    }
}

}  // namespace mavo
