// The label image through libvips.
#include "formats/label_image.h"

#include <vips/vips.h>

#include <stdexcept>

#include "imaging/image_save.h"
#include "imaging/vips_library.h"

namespace mavo {

// Saves grain ids as a one-band TIFF: libvips wraps the caller's 32-bit labels, casts them to an
// unsigned format and writes the result.
void writeLabelImage(const std::vector<std::int32_t>& labels, int width, int height, int count,
                     std::FILE* file) {
    // The labels are wrapped, not copied, so the vector must stay alive and unchanged until
    // saveImage returns.
    VipsImage* memory = vips_image_new_from_memory(labels.data(), labels.size() * sizeof(labels[0]),
                                                   width, height, 1, VIPS_FORMAT_INT);
    if (memory == nullptr) {
        throw std::runtime_error(vipsFailure("cannot write the labels"));
    }
    const VipsHandle held(memory);
    VipsImage* cast = nullptr;
    // A count of 65535 still fits 16 bits; 65536 takes 32.
    if (vips_cast(memory, &cast, count <= 65535 ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UINT,
                  nullptr) != 0) {
        throw std::runtime_error(vipsFailure("cannot write the labels"));
    }
    const VipsHandle saved(cast);
    saveImage(cast, SavedFormat::tiff, file);
}

}  // namespace mavo
