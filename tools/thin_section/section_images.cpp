// Photographs and labels made on demand inside a libvips pipeline, and images read back.
#include "section_images.h"

#include <vips/vips.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <thread>

namespace mavo {

namespace {

// Images are written by wrapping a plan or a field in a PixelSource and letting libvips pull the
// pixels: save attaches generate to an empty image, and the chosen saver then asks for regions,
// which generate fills pixel by pixel. Those requests come from several threads, so the fill
// functions only read their source. Reading goes the other way: openWhole checks bands and sample
// format, and readWhole copies the pixels into a vector. Failures on either path become a
// runtime_error carrying the text of libvips' error buffer, which is emptied so that it does not
// turn up in a later message.
std::string vipsReason(const std::string& what) {
    std::string reason = vips_error_buffer();
    vips_error_clear();
    while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back()))) {
        reason.pop_back();
    }
    std::replace(reason.begin(), reason.end(), '\n', ' ');
    return what + ": " + reason;
}

// One pixel's samples into the region, in its band format.
struct PixelSource {
    // At most 3, the size of the samples array in generate.
    int bands;
    // Unsigned 8 or 16 bits; generate writes two bytes for whatever is not VIPS_FORMAT_UCHAR.
    VipsBandFormat format;
    void (*fill)(const void* source, int x, int y, std::uint16_t* samples);
    // Untyped, so it must point to the very type that fill casts it back to, and must live until
    // save returns.
    const void* source;
};

// The signature is libvips' generate callback; a is the PixelSource handed to vips_image_generate,
// and 0 means success. The per-thread sequence argument is unused, as no start function is given.
int generate(VipsRegion* region, void*, void* a, void*, gboolean*) {
    const PixelSource& source = *static_cast<const PixelSource*>(a);
    // The rectangle is in image coordinates, so x and y go to fill as they are.
    const VipsRect& r = region->valid;
    std::uint16_t samples[3];
    for (int y = r.top; y < r.top + r.height; ++y) {
        // The address is asked for anew on each row, because consecutive rows of a region need not
        // follow each other in memory.
        VipsPel* row = VIPS_REGION_ADDR(region, r.left, y);
        for (int x = r.left; x < r.left + r.width; ++x) {
            source.fill(source.source, x, y, samples);
            for (int b = 0; b < source.bands; ++b) {
                if (source.format == VIPS_FORMAT_UCHAR) {
                    *row++ = static_cast<VipsPel>(samples[b]);
                } else {
                    *reinterpret_cast<std::uint16_t*>(row) = samples[b];
                    // row counts in bytes, so a 16-bit sample moves it by two.
                    row += 2;
                }
            }
        }
    }
    return 0;
}

// Saves the image whose pixels `source` makes, pulled through libvips' threads by the saver.
void save(const PixelSource& source, int width, int height, VipsInterpretation interpretation,
          ImageFormat format, const std::string& path, int jpegQuality) {
    VipsImage* image = vips_image_new();
    vips_image_init_fields(image, width, height, source.bands, source.format, VIPS_CODING_NONE,
                           interpretation, 1.0, 1.0);
    int status = vips_image_pipelinev(image, VIPS_DEMAND_STYLE_THINSTRIP, nullptr);
    if (status == 0) {
        // Only attaches the callback; the pixels are computed when a saver below asks for them.
        // The const_cast is there because libvips takes a plain void pointer, and generate casts
        // it back to const.
        status = vips_image_generate(image, nullptr, generate, nullptr,
                                     const_cast<PixelSource*>(&source), nullptr);
    }
    if (status == 0) {
        switch (format) {
        case ImageFormat::png:
            status = vips_pngsave(image, path.c_str(), nullptr);
            break;
        case ImageFormat::jpeg:
            // The colour at half resolution both ways (4:2:0), as cameras store it.
            status = vips_jpegsave(image, path.c_str(), "Q", jpegQuality, "subsample_mode",
                                   VIPS_FOREIGN_SUBSAMPLE_ON, nullptr);
            break;
        case ImageFormat::tiff:
            status = vips_tiffsave(image, path.c_str(), nullptr);
            break;
        }
    }
    // Released before the status is looked at, so the image is freed on failure as well. The
    // reason for the failure is held in libvips' own buffer, not in the image.
    g_object_unref(image);
    if (status != 0) {
        throw std::runtime_error(vipsReason("cannot write '" + path + "'"));
    }
}

void photographPixel(const void* plan, int x, int y, std::uint16_t* samples) {
    static_cast<const PhotographPlan*>(plan)->levels(x, y, samples);
}

void labelPixel(const void* field, int x, int y, std::uint16_t* samples) {
    // Grain ids have to fit in 16 bits to survive the cast.
    samples[0] = static_cast<std::uint16_t>(pixelLabel(*static_cast<const GrainField*>(field), x, y));
}

void cellPixel(const void* data, int x, int y, std::uint16_t* samples) {
    const GrainField& field = *static_cast<const GrainField*>(data);
    const Place place = field.at(x + 0.5, y + 0.5);
    // Differs from pixelLabel only in its margin, 1 px instead of 4: a pixel 2.5 px from a
    // boundary has its grain's id here and 0 in the labels.
    samples[0] = static_cast<std::uint16_t>(
        place.boundaryPx >= kBoundaryHalfWidthPx ? field.cells()[place.cell].grainId : 0);
}

bool endsWith(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) {
        return false;
    }
    // Only the tail of text is lowered, so end has to be given in lower case: "SCAN.TIF" matches
    // ".tif".
    std::string tail = text.substr(text.size() - end.size());
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == end;
}

// `wrongImage` tells what to do with an image of other bands or another sample format.
VipsImage* openWhole(const std::string& path, VipsBandFormat format,
                     const std::string& wrongImage) {
    // Sequential access allows one pass from top to bottom, which is all that readWhole makes.
    VipsImage* image = vips_image_new_from_file(path.c_str(), "access", VIPS_ACCESS_SEQUENTIAL,
                                                nullptr);
    if (image == nullptr) {
        throw std::runtime_error(vipsReason("cannot read '" + path + "'"));
    }
    // Nothing is converted: an 8-bit label image is refused, not widened. This also guarantees
    // that the bytes can be read as the caller's Sample type.
    if (image->Bands != 1 || image->BandFmt != format) {
        g_object_unref(image);
        throw std::runtime_error("'" + path + "' is not " + wrongImage);
    }
    return image;
}

// Sample and format must describe the same type, as the raw bytes are reinterpreted. With one band
// the result holds width times height samples, row by row.
template <class Sample>
std::vector<Sample> readWhole(const std::string& path, VipsBandFormat format,
                              const std::string& wrongImage, int& width, int& height) {
    VipsImage* image = openWhole(path, format, wrongImage);
    width = image->Xsize;
    height = image->Ysize;
    std::size_t bytes = 0;
    void* memory = vips_image_write_to_memory(image, &bytes);
    // The memory is a copy of its own, so the image can go before the samples are used. That copy
    // belongs to the caller and is freed with g_free below.
    g_object_unref(image);
    if (memory == nullptr) {
        throw std::runtime_error(vipsReason("cannot read '" + path + "'"));
    }
    std::vector<Sample> samples(static_cast<const Sample*>(memory),
                                static_cast<const Sample*>(memory) + bytes / sizeof(Sample));
    g_free(memory);
    return samples;
}

}  // namespace

ImageFormat imageFormatOf(const std::string& path) {
    if (endsWith(path, ".png")) {
        return ImageFormat::png;
    }
    if (endsWith(path, ".jpg") || endsWith(path, ".jpeg")) {
        return ImageFormat::jpeg;
    }
    if (endsWith(path, ".tif") || endsWith(path, ".tiff")) {
        return ImageFormat::tiff;
    }
    throw std::runtime_error("'" + path + "': name it .png, .jpg or .tif");
}

void writePhotograph(const PhotographPlan& plan, const std::string& path, int jpegQuality) {
    // This one flag picks both the sample format and the colour interpretation, matching the range
    // of levels that the plan produces.
    const bool sixteen = plan.recording().linear16;
    const PixelSource source{3, sixteen ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR, photographPixel,
                             &plan};
    // imageFormatOf runs while the arguments are evaluated, so a name with an unknown ending
    // throws before a pixel is computed.
    save(source, plan.width(), plan.height(),
         sixteen ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB, imageFormatOf(path), path,
         jpegQuality);
}

int pixelLabel(const GrainField& field, int x, int y) {
    // The half moves to the pixel's centre, the same point that levels samples, so the labels lie
    // in register with a photograph that is not turned.
    const Place place = field.at(x + 0.5, y + 0.5);
    return place.boundaryPx >= kInteriorMarginPx ? field.cells()[place.cell].grainId : 0;
}

void writeLabels(const GrainField& field, const std::string& path) {
    const PixelSource source{1, VIPS_FORMAT_USHORT, labelPixel, &field};
    // The format is fixed to PNG whatever the path's ending, and the last argument, the JPEG
    // quality, is not used for it.
    save(source, field.settings().width, field.settings().height, VIPS_INTERPRETATION_GREY16,
         ImageFormat::png, path, 0);
}

void writeCells(const GrainField& field, const std::string& path) {
    const PixelSource source{1, VIPS_FORMAT_USHORT, cellPixel, &field};
    save(source, field.settings().width, field.settings().height, VIPS_INTERPRETATION_GREY16,
         ImageFormat::png, path, 0);
}

std::vector<long> interiorCounts(const GrainField& field) {
    const int height = field.settings().height;
    const int width = field.settings().width;
    // hardware_concurrency may return 0 when the number is unknown; at least one worker is then
    // still started.
    const int workers = std::max(1u, std::thread::hardware_concurrency());
    // Each worker counts into a vector of its own, so the threads need no lock.
    std::vector<std::vector<long>> counts(workers, std::vector<long>(field.cells().size(), 0));
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            // The rows are dealt out in turn, worker 1 of 4 taking 1, 5, 9 and so on, which
            // spreads costly parts of the field over the workers.
            for (int y = w; y < height; y += workers) {
                for (int x = 0; x < width; ++x) {
                    const Place place = field.at(x + 0.5, y + 0.5);
                    // The same test as in pixelLabel, so for a cell with a grain the count equals
                    // its number of labelled pixels.
                    if (place.boundaryPx >= kInteriorMarginPx) {
                        ++counts[w][place.cell];
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        // All workers have to finish before their counts are added up.
        thread.join();
    }
    std::vector<long> total(field.cells().size(), 0);
    for (std::size_t i = 0; i < total.size(); ++i) {
        for (const std::vector<long>& part : counts) {
            total[i] += part[i];
        }
        // The result is per cell, not per grain id. Cells with grain id 0 are zeroed because their
        // pixels are labelled 0, the same as pixels near a boundary.
        if (field.cells()[i].grainId == 0) {
            total[i] = 0;
        }
    }
    return total;
}

std::vector<float> readFloatImage(const std::string& path, const std::string& wrongImage,
                                  int& width, int& height) {
    return readWhole<float>(path, VIPS_FORMAT_FLOAT, wrongImage, width, height);
}

std::vector<std::uint16_t> readLabelImage(const std::string& path, int& width, int& height) {
    return readWhole<std::uint16_t>(path, VIPS_FORMAT_USHORT,
                                    "a label image (one band of 16 bits): give the section's "
                                    "labels.png that thin_section --labels writes",
                                    width, height);
}

}  // namespace mavo
