// A photograph reduced to be looked at: read through libvips' thumbnail, which shrinks a JPEG
// while it decodes it (and picks a TIFF's pyramid level), so that a photograph of a hundred
// megapixels opens in a moment and a fraction of its memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mavo {

struct PhotoPreview {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // 8-bit R, G, B, row by row
};

// The photograph at `path` (checked already: openPhotograph), within `longestSide` pixels on its
// longer side, never enlarged; its levels as stored, 16 bits shown by their top 8, grey as R = G =
// B, alpha dropped, EXIF orientation not applied
// (an embedded ICC profile, which map does not use, makes the preview sRGB). Throws std::runtime_error.
PhotoPreview previewOf(const std::string& path, int longestSide);

}  // namespace mavo
