// Photographs read row by row, top to bottom, without holding a whole image in memory.
#pragma once

#include <functional>
#include <vector>

#include "imaging/photograph.h"

namespace mavo {

// The rows y0..y0+h-1 of columns x0..x0+w-1 of the images (all of one size), in order: for each
// row, `use(y, rows)` gets each image's row of w pixels of three channels, levels widened to
// unsigned. The rows above y0 are decoded and dropped a few at a time, so that a rectangle near
// the bottom needs no more memory than one at the top. Throws ReadError when a read fails.
using RowsUser = std::function<void(int y, const std::vector<std::vector<unsigned>>& rows)>;
void readRows(const std::vector<const Photograph*>& images, int x0, int y0, int w, int h,
              const RowsUser& use);

}  // namespace mavo
