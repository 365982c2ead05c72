// An image saved through libvips as TIFF or PNG to a stdio stream, streamed through its pipeline.
#pragma once

#include <cstdio>

typedef struct _VipsImage VipsImage;

namespace mavo {

enum class SavedFormat { tiff, png };

// Saves `image` to `file` (a file that can seek, for TIFF), streaming it through its pipeline.
// Throws std::runtime_error with libvips' reason.
void saveImage(VipsImage* image, SavedFormat format, std::FILE* file);

}  // namespace mavo
