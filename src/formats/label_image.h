// A label image: each pixel's grain id as an integer TIFF of one band (16 bits while every id
// fits, else 32), 0 where no grain is.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace mavo {

// Writes `labels` (width x height, row by row, the largest id `count`) to `file`, which must be
// able to seek. Throws std::runtime_error with libvips' reason.
void writeLabelImage(const std::vector<std::int32_t>& labels, int width, int height, int count,
                     std::FILE* file);

}  // namespace mavo
