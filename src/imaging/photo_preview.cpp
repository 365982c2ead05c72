// A photograph's preview through vips_thumbnail.
#include "imaging/photo_preview.h"

#include <vips/vips.h>

#include <cstring>
#include <stdexcept>

#include "imaging/vips_library.h"

namespace mavo {
// The bands are brought to three before the depth is reduced, so the bytes copied out at the end
// are R, G, B whatever the file held. Each step that fails throws with the path in its message.
PhotoPreview previewOf(const std::string& path, int longestSide) {
    VipsImage* thumbnail = nullptr;
    // No orientation applied, as map reads the photograph.
    if (vips_thumbnail(path.c_str(), &thumbnail, longestSide, "height", longestSide, "size",
                       VIPS_SIZE_DOWN, "no_rotate", TRUE, nullptr) != 0) {
        throw std::runtime_error(vipsFailure("cannot show " + path));
    }
    VipsHandle image(thumbnail);
    const std::string failure = "cannot show " + path;
    // One band is grey and two are grey with alpha: band 0 is the grey in both.
    if (vips_image_get_bands(image.get()) < 3) {
        replaceImage(image, failure, [](VipsImage* in, VipsImage** out) {
            VipsImage* grey = nullptr;
            if (vips_extract_band(in, &grey, 0, nullptr) != 0) {
                return -1;
            }
            // The join keeps its own references to its inputs, so the one held here is released
            // whether it succeeded or not.
            VipsImage* copies[] = {grey, grey, grey};
            const int failed = vips_bandjoin(copies, out, 3, nullptr);
            g_object_unref(grey);
            return failed;
        });
    } else if (vips_image_get_bands(image.get()) > 3) {
        replaceImage(image, failure, [](VipsImage* in, VipsImage** out) {
            return vips_extract_band(in, out, 0, "n", 3, nullptr);
        });
    }
    // The shift keeps the top byte (65535 becomes 255, 4660 becomes 18) but leaves the format
    // 16-bit. Without it the cast below would clip every level above 255 to 255.
    if (vips_image_get_format(image.get()) == VIPS_FORMAT_USHORT) {
        replaceImage(image, failure, [](VipsImage* in, VipsImage** out) {
            return vips_rshift_const1(in, out, 8, nullptr);
        });
    }
    replaceImage(image, failure, [](VipsImage* in, VipsImage** out) {
        return vips_cast(in, out, VIPS_FORMAT_UCHAR, nullptr);
    });
    // The pixels are computed here, so damage further down the file can first show as a null
    // result.
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(image.get(), &size);
    if (memory == nullptr) {
        throw std::runtime_error(vipsFailure("cannot show " + path));
    }
    PhotoPreview preview;
    preview.width = vips_image_get_width(image.get());
    preview.height = vips_image_get_height(image.get());
    preview.rgb.resize(size);
    std::memcpy(preview.rgb.data(), memory, size);
    g_free(memory);
    return preview;
}

}  // namespace mavo
