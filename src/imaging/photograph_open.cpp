// A photograph opened through libvips and checked: its format judged from its first bytes, its
// loader chosen, its size, sample format and colour bands checked, a grey one made three bands.
#include "imaging/photograph.h"

#include <vips/vips.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "imaging/gobject_unref.h"
#include "imaging/image_kind.h"

namespace mavo {
namespace {

// Returns the words that follow the file's name in a message, or an empty string when the bands
// can be used. Coding and CMYK are tested before the band count, because a coded or CMYK image can
// have four 8-bit bands and would otherwise pass for RGB with alpha.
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
        // Greys, sRGB, 16-bit RGB and images without a stated colour space pass; their levels are
        // taken as they stand.
        default:
            return "";
    }
}

// A truncated or damaged file is an error at every level; libjpeg calls the damage it patches
// over ("Corrupt JPEG data") a warning, so JPEG is read at the warning level.
VipsImage* loadImage(VipsSource* source, ImageKind kind) {
    // The caller owns the image returned; null means the loader failed and left its reason in
    // libvips' error buffer. Sequential access lets the file be decoded as its rows are asked for,
    // so they must be read from the top down, and damage beyond the header shows only then.
    VipsImage* image = nullptr;
    // WebP is the fall-through: a kind added to ImageKind needs its own branch here, or it goes to
    // the WebP loader.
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
    // Nothing is decoded here: the result is a further step in the pipeline that holds its own
    // reference to `image`, so the caller may let its handle go.
    VipsImage* colour = nullptr;
    int failed = 0;
    if (vips_image_get_bands(image) >= 3) {
        failed = vips_extract_band(image, &colour, 0, "n", 3, nullptr);
    } else {
        VipsImage* grey = nullptr;
        failed = vips_extract_band(image, &grey, 0, nullptr);
        if (failed == 0) {
            // The join references its inputs itself, so `grey` is released on success and failure
            // alike.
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

// Checks run from the cheapest to the most specific, all on the header, before any pixel is
// decoded. A file that libvips cannot open gives ReadError; one that opens but has an unusable
// size, sample format or colour gives std::runtime_error.
Photograph openPhotograph(const std::string& path, const std::string& role) {
    Photograph photograph;
    photograph.name = role + " " + path;
    const std::string& name = photograph.name;
    const ImageKind kind = requireImageFile(path, name);
    // A source opens the file by its name as it stands: "photo.png[0]" is a name, not options.
    const Unreffed<VipsSource> source(vips_source_new_from_file(path.c_str()));
    // A source that could not be made leaves the handle null too, so both failures meet in the one
    // check below.
    VipsHandle opened(source ? loadImage(source.get(), kind) : nullptr);
    if (opened.get() == nullptr) {
        throw ReadError(vipsFailure("cannot read " + name));
    }
    VipsImage* image = opened.get();
    // Held as doubles so that the product cannot overflow an int. Both limits are needed: 200000 x
    // 60000 keeps each side within 1e6 but makes 1.2e10 pixels and is refused, while 100000 x
    // 100000 is exactly 1e10 and is taken.
    const double width = vips_image_get_width(image);
    const double height = vips_image_get_height(image);
    if (width > kLargestSidePixels || height > kLargestSidePixels ||
        width * height > kLargestPixels) {
        throw std::runtime_error(name + " declares " +
                                 std::to_string(static_cast<long long>(width)) + " x " +
                                 std::to_string(static_cast<long long>(height)) +
                                 " pixels, beyond the 1e6-pixel side and 1e10 pixels taken");
    }
    // With other formats refused here, whatever is not 8-bit below must be 16-bit.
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
    // bandsProblem has refused more than four bands, so an even count means a last band of alpha,
    // after grey or after RGB.
    photograph.alphaDropped = bands == 4 || bands == 2;
    // Three bands are passed on as loaded; one, two or four go through colourBands. `image` only
    // borrows from `opened`, so it must not be used after the move.
    photograph.image = bands == 3 ? std::move(opened) : colourBands(image, name);
    return photograph;
}

}  // namespace mavo
